#pragma once
// Puts the terminal back as it was found on every way out: normal exit, atexit, the ending
// signals (restore, then end) and a crash (restore, then the action that was in force).
// Also turns a resize or a continue after a stop into a byte on a pipe, so a wait in poll()
// wakes up for it and none is lost during long work.
#include <termios.h>

#include <string>

namespace quorvex::terminal {

struct TerminalModes {
    std::string leave;     // switches mouse reports off, shows the cursor, leaves the screen
    std::string reenter;   // takes the screen back after a stop
    termios found{};       // the terminal's modes as the program found them
    termios program{};     // the modes the program runs the terminal in
    std::string sizeBack;  // asks the terminal for the size it was found at
};

class TerminalSignals {
  public:
    // Only one may exist at a time; it owns the process's handlers for these signals.
    explicit TerminalSignals(TerminalModes modes);
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Readable after a resize or a continue; drained by takeResize and takeContinue.
    int wakeDescriptor() const;
    // True once after each resize (several resizes in a row give one true).
    bool takeResize();
    // True once after the program was stopped and continued: the screen needs a full redraw.
    bool takeContinue();
    // The terminal is being given back the ordinary way: the handlers do nothing more to it.
    void disarm();
    // SIGTERM or SIGHUP came (0: none): the program should end by it once it has put its
    // work aside; a second one ends it at once.
    int endAsked() const;
    // The terminal was asked to change size: restoring asks for the size it was found at.
    void restoreSizeToo();
    // Writes the leave bytes (and the size-back request once asked for) and restores the
    // modes found; does nothing the second time. Safe inside a signal handler.
    static void restoreNow();
};

}  // namespace quorvex::terminal
