#include "machine/pc/cpu/divide_trap_guard.h"

namespace quorvex::pc {

namespace {
thread_local DivideTrapGuard* innermost = nullptr;
}  // namespace

DivideTrapGuard::DivideTrapGuard() : outer_(innermost) {
    if (!outer_) {
        struct sigaction action {};
        action.sa_sigaction = &DivideTrapGuard::onTrap;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGFPE, &action, &previous_);
    }
    innermost = this;
}

DivideTrapGuard::~DivideTrapGuard() {
    innermost = outer_;
    if (!outer_) sigaction(SIGFPE, &previous_, nullptr);
}

void DivideTrapGuard::onTrap(int signal, siginfo_t*, void*) {
    if (innermost) siglongjmp(innermost->buffer_, 1);
    // A trap on a thread that runs no program: what it would have been without the guard.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace quorvex::pc
