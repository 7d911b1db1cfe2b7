#pragma once
// The CPU library divides on the host for AAM and IDIV, so AAM 0 and an IDIV whose quotient
// overflows (8000h:0000h by -1) would kill the process with SIGFPE. While a guard lives, such a
// trap on this thread jumps back to the guard's point (sigsetjmp on buffer()), where the CPU
// turns it into the program's INT 0. Guards nest; the outermost installs the handler and puts
// back the one before it.
#include <csetjmp>
#include <csignal>

namespace quorvex::pc {

class DivideTrapGuard {
  public:
    DivideTrapGuard();
    ~DivideTrapGuard();
    DivideTrapGuard(const DivideTrapGuard&) = delete;
    DivideTrapGuard& operator=(const DivideTrapGuard&) = delete;

    sigjmp_buf& buffer() { return buffer_; }

  private:
    static void onTrap(int signal, siginfo_t* info, void* context);

    sigjmp_buf buffer_;
    DivideTrapGuard* outer_;
    struct sigaction previous_ {};
};

}  // namespace quorvex::pc
