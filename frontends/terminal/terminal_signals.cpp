#include "frontends/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace quorvex::terminal {

namespace {

// Everything here is read by signal handlers, so it is plain data set up before they run.
struct SharedState {
    char leave[256];                    // the leave bytes
    std::size_t leaveLength;            // how many of them
    char reenter[256];                  // the reenter bytes
    std::size_t reenterLength;          // how many of them
    char sizeBack[256];                 // the request for the size the terminal was found at
    std::size_t sizeBackLength;         // how many of them
    volatile sig_atomic_t resizeAsked;  // the terminal was asked to change size
    termios found;                      // modes to restore
    termios program;                    // modes to take back after a stop
    int wakeRead;                       // the self-pipe, read end
    int wakeWrite;                      // the self-pipe, write end
    volatile sig_atomic_t armed;        // the terminal is ours and not yet restored
    volatile sig_atomic_t resized;      // a resize arrived and is not yet taken
    volatile sig_atomic_t continued;    // a continue arrived and is not yet taken
    volatile sig_atomic_t endAsked;     // SIGTERM or SIGHUP, to end by after the way out
    bool exitHookRegistered;            // atexit registered (it cannot be undone)
};

SharedState shared{};

// Every signal whose default action ends the process (the real-time ones come on top). Those
// a fault raises go on to the action that was in force (a sanitizer's report, or the
// default); the others end the program the default way.
constexpr std::array FaultSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr std::array EndingSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                      SIGALRM, SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM,
                                      SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int SignalSlots = 65;

struct sigaction previousActions[SignalSlots];
bool installed[SignalSlots];

void writeAll(const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void wake() {
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(shared.wakeWrite, &byte, 1);
    errno = saved;
}

void raiseAgain(int signalNumber) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signalNumber);
}

// Ends the program the way the signal would have without us (curses has a handler of its own
// in place for these, which would exit with a made-up status).
void onEnd(int signalNumber) {
    TerminalSignals::restoreNow();
    signal(signalNumber, SIG_DFL);
    raiseAgain(signalNumber);
}

// The action in force before ours (the default, or a sanitizer's report), after the restore.
void onCrash(int signalNumber) {
    TerminalSignals::restoreNow();
    sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    raiseAgain(signalNumber);
}

// SIGTERM and SIGHUP end the program by way of its input, so text being edited can be put
// aside first; a second one, or one before the program reads input, ends it at once.
void onEndAsked(int signalNumber) {
    if (!shared.armed || shared.endAsked) {
        onEnd(signalNumber);
        return;
    }
    shared.endAsked = signalNumber;
    wake();
}

void onStop(int) {
    if (!shared.armed) {
        raise(SIGSTOP);
        return;
    }
    int saved = errno;
    writeAll(shared.leave, shared.leaveLength);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.found);
    raise(SIGSTOP);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.program);
    writeAll(shared.reenter, shared.reenterLength);
    shared.continued = 1;
    wake();
    errno = saved;
}

void onNotice(int signalNumber) {
    if (signalNumber == SIGWINCH) shared.resized = 1;
    if (signalNumber == SIGCONT) shared.continued = 1;
    wake();
}

void install(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, &previousActions[signalNumber]);
    installed[signalNumber] = true;
}

// A signal the program was started with ignored (nohup, a pipe's reader gone) stays ignored.
void installUnlessIgnored(int signalNumber, void (*handler)(int)) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler != SIG_IGN) install(signalNumber, handler);
}

void installAll() {
    for (int signalNumber : EndingSignals) {
        bool asks = signalNumber == SIGTERM || signalNumber == SIGHUP;
        installUnlessIgnored(signalNumber, asks ? onEndAsked : onEnd);
    }
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX && signalNumber < SignalSlots;
         ++signalNumber)
        installUnlessIgnored(signalNumber, onEnd);
    for (int signalNumber : FaultSignals) install(signalNumber, onCrash);
    install(SIGWINCH, onNotice);
    install(SIGCONT, onNotice);
    install(SIGTSTP, onStop);
}

void uninstallAll() {
    for (int signalNumber = 1; signalNumber < SignalSlots; ++signalNumber) {
        if (!installed[signalNumber]) continue;
        sigaction(signalNumber, &previousActions[signalNumber], nullptr);
        installed[signalNumber] = false;
    }
}

void copyBytes(const std::string& from, char (&to)[256], std::size_t& length) {
    if (from.size() > sizeof to) throw std::length_error("terminal control text too long");
    from.copy(to, from.size());
    length = from.size();
}

void drain(int descriptor) {
    char bytes[64];
    while (::read(descriptor, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

TerminalSignals::TerminalSignals(TerminalModes modes) {
    if (shared.armed) throw std::logic_error("the terminal is already taken");
    copyBytes(modes.leave, shared.leave, shared.leaveLength);
    copyBytes(modes.reenter, shared.reenter, shared.reenterLength);
    copyBytes(modes.sizeBack, shared.sizeBack, shared.sizeBackLength);
    shared.resizeAsked = 0;
    shared.found = modes.found;
    shared.program = modes.program;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    shared.wakeRead = pipeEnds[0];
    shared.wakeWrite = pipeEnds[1];
    shared.resized = 0;
    shared.continued = 0;
    shared.endAsked = 0;
    shared.armed = 1;
    if (!shared.exitHookRegistered) {
        std::atexit(&TerminalSignals::restoreNow);
        shared.exitHookRegistered = true;
    }
    installAll();
}

TerminalSignals::~TerminalSignals() {
    uninstallAll();
    shared.armed = 0;
    ::close(shared.wakeRead);
    ::close(shared.wakeWrite);
}

int TerminalSignals::wakeDescriptor() const {
    return shared.wakeRead;
}

bool TerminalSignals::takeResize() {
    drain(shared.wakeRead);
    if (!shared.resized) return false;
    shared.resized = 0;
    return true;
}

bool TerminalSignals::takeContinue() {
    drain(shared.wakeRead);
    if (!shared.continued) return false;
    shared.continued = 0;
    return true;
}

int TerminalSignals::endAsked() const {
    return shared.endAsked;
}

void TerminalSignals::disarm() {
    shared.armed = 0;
}

void TerminalSignals::restoreSizeToo() {
    shared.resizeAsked = 1;
}

void TerminalSignals::restoreNow() {
    if (!shared.armed) return;
    shared.armed = 0;
    int saved = errno;
    writeAll(shared.leave, shared.leaveLength);
    if (shared.resizeAsked) writeAll(shared.sizeBack, shared.sizeBackLength);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.found);
    errno = saved;
}

}  // namespace quorvex::terminal
