#include "frontends/window/window_signals.h"

#include <signal.h>

namespace quorvex::window {

namespace {
constexpr int Caught[] = {SIGTERM, SIGHUP};

volatile sig_atomic_t ending = 0;
struct sigaction previous[2];
bool installed[2];
// SDL's SIGTERM action, which makes its quit event come (safe in a handler: it sets a flag).
struct sigaction sdlQuit;

void onEnding(int signalNumber);

struct sigaction ours() {
    struct sigaction action {};
    action.sa_handler = onEnding;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

void onEnding(int signalNumber) {
    if (ending) {
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    ending = signalNumber;
    if (sdlQuit.sa_handler == SIG_DFL || sdlQuit.sa_handler == SIG_IGN ||
        (sdlQuit.sa_flags & SA_SIGINFO))
        return;
    sdlQuit.sa_handler(SIGTERM);
    // SDL's handler puts itself back in place; the next signal is ours again.
    struct sigaction action = ours();
    sigaction(SIGTERM, &action, nullptr);
}
}  // namespace

void catchEndingSignals() {
    ending = 0;
    sigaction(SIGTERM, nullptr, &sdlQuit);
    for (int at = 0; at < 2; ++at) {
        struct sigaction current {};
        sigaction(Caught[at], nullptr, &current);
        installed[at] = current.sa_handler != SIG_IGN;
        if (!installed[at]) continue;
        struct sigaction action = ours();
        sigaction(Caught[at], &action, &previous[at]);
    }
}

void releaseEndingSignals() {
    for (int at = 0; at < 2; ++at)
        if (installed[at]) sigaction(Caught[at], &previous[at], nullptr);
}

int endingSignal() {
    return ending;
}

}  // namespace quorvex::window
