#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quorvex {

namespace {

// Press and release (1000), motion while a button is held (1002) and with none held (1003),
// in the SGR form (1006). A motion with no button held tells of a release that was lost.
constexpr const char* MouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* MouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// How long a terminal asked to grow is given to do it.
constexpr std::int64_t ResizeWaitMs = 500;

// Curses writes in the locale's character set. The C locale's plain ASCII is how many run a
// UTF-8 terminal, so there the shapes go out in UTF-8 as they always have.
void useTerminalLocale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

termios currentModes() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0)
        throw std::runtime_error("Quorvex needs a terminal on its standard input");
    return modes;
}

// Curses has set character-at-a-time input without echo; flow control (Ctrl+S, Ctrl+Q) and
// literal-next (Ctrl+V) would swallow keys, so they go too. Ctrl+C comes as its key (code 3),
// so the machine can stop a running program with it; Ctrl+\ and Ctrl+Z keep their signals.
termios programModes() {
    termios modes = currentModes();
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    return modes;
}

void writeAll(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

terminal::TerminalModes takeModes(const termios& found, const terminal::TerminalScreen& screen,
                                  const std::optional<terminal::TerminalSize>& foundSize) {
    terminal::TerminalModes modes;
    if (foundSize) modes.sizeBack = terminal::windowSizeRequest(*foundSize);
    modes.leave = std::string(MouseOff) + screen.leaveBytes();
    modes.reenter = screen.reenterBytes() + MouseOn;
    modes.found = found;
    modes.program = programModes();
    def_prog_mode();
    return modes;
}

// Signals that would interrupt the ordinary way out half done.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH})
        sigaddset(&set, signalNumber);
    return set;
}

termios foundModes() {
    useTerminalLocale();
    return currentModes();
}

}  // namespace

TerminalFrontend::TerminalFrontend(frontends::Sound sound)
    : TerminalFrontend(foundModes(), sound) {}

TerminalFrontend::TerminalFrontend(const termios& found, frontends::Sound sound)
    : sound_(sound),
      speaker_(clock_, sound),
      foundSize_(terminal::kernelTerminalSize()),
      charset_(terminal::TerminalCharset::ofLocale()),
      screen_(charset_),
      signals_(std::make_unique<terminal::TerminalSignals>(takeModes(found, screen_, foundSize_))),
      input_(std::make_unique<terminal::TerminalInput>(clock_, charset_, signals_->wakeDescriptor(),
                                                       [this] { return catchUp(); })) {
    writeAll(MouseOn);
    // A resize between curses reading the size and the handler going in would be lost.
    screen_.fitToTerminal();
}

TerminalFrontend::~TerminalFrontend() {
    sigset_t blocked = endingSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    signals_->disarm();
    writeAll(MouseOff);
    screen_.end();
    if (!askedFor_.empty() && foundSize_) writeAll(terminal::windowSizeRequest(*foundSize_));
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    // SIGTERM or SIGHUP waited for the way out, which is done: it ends the program now.
    if (int ending = signals_->endAsked()) {
        signals_.reset();
        signal(ending, SIG_DFL);
        raise(ending);
    }
}

void TerminalFrontend::present(const pc::VideoMemory& video, const pc::PointerView& pointer) {
    catchUp();
    askToGrow(video.rows(), video.columns());
    pointerShown_ = pointer.shown;
    screen_.show(video, pointer);
}

namespace {
bool goesBack(const std::string& key) {
    return key == "\x1b" || key == "\x03";
}
}  // namespace

std::optional<InputEvent> TerminalFrontend::waitEvent(std::optional<std::int64_t> untilMs) {
    for (;;) {
        if (std::optional<InputEvent> hangup = catchUp()) return hangup;
        std::optional<InputEvent> event = speaker_.waitAround(
            untilMs,
            [this](std::optional<std::int64_t> until) { return input_->waitEvent(until); });
        if (!event || !screen_.showsSizeNotice()) return event;
        switch (event->kind) {
            case InputEvent::Kind::Key:
                // While a click wait runs on the hidden screen the keys it acts on (a drive's
                // letter, Tab, the help) are dropped too, but Esc and Ctrl+C, which go back.
                if (pointerShown_ && !goesBack(event->key)) break;
                return event;
            case InputEvent::Kind::Break:
            case InputEvent::Kind::Close:
            case InputEvent::Kind::Hangup:
                return event;
            case InputEvent::Kind::Release:
                // Lets go of a button held from before, without pointing at a hidden cell.
                event->cell.reset();
                event->pixel.reset();
                return event;
            case InputEvent::Kind::Move:
                // A report of no button held lets go of one held from before.
                if (!event->buttonsDown) break;
                event->cell.reset();
                event->pixel.reset();
                return event;
            case InputEvent::Kind::Press:
                // The user cannot see what the pointer is on.
                break;
        }
    }
}

void TerminalFrontend::tone(int hertz, int durationMs) {
    speaker_.play(hertz, durationMs);
}

void TerminalFrontend::bell() {
    if (sound_ == frontends::Sound::Quiet) return;
    if (!speaker_.beep()) screen_.beep();
}

void TerminalFrontend::askToGrow(int frameRows, int frameColumns) {
    terminal::TerminalSize now = screen_.size();
    terminal::TerminalSize wanted{std::max(frameRows, now.rows),
                                  std::max(frameColumns, now.columns)};
    if (wanted == now || !askedFor_.insert({frameRows, frameColumns}).second) return;
    signals_->restoreSizeToo();
    writeAll(terminal::windowSizeRequest(wanted));
    const std::int64_t deadline = clock_.milliseconds() + ResizeWaitMs;
    for (;;) {
        now = screen_.size();
        if (now.rows >= frameRows && now.columns >= frameColumns) return;
        std::int64_t left = deadline - clock_.milliseconds();
        if (left <= 0) return;
        pollfd wake{signals_->wakeDescriptor(), POLLIN, 0};
        poll(&wake, 1, static_cast<int>(left));
        catchUp();
    }
}

std::optional<InputEvent> TerminalFrontend::catchUp() {
    if (signals_->takeContinue()) screen_.redrawEverything();
    if (signals_->takeResize()) screen_.fitToTerminal();
    if (signals_->endAsked() == 0) return std::nullopt;
    InputEvent hangup;
    hangup.kind = InputEvent::Kind::Hangup;
    return hangup;
}

}  // namespace quorvex
