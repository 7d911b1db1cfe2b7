#pragma once
// The machine shown in a real terminal: cells drawn with curses, the terminal's own key and
// mouse bytes as input, the host's clock. Tones and the bell sound through SDL's audio; where
// no audio device opens, tones are silent and the bell is the terminal's own.
#include <termios.h>

#include <memory>
#include <set>
#include <utility>

#include "frontends/sound/square_wave_speaker.h"
#include "frontends/terminal/terminal_charset.h"
#include "frontends/terminal/terminal_input.h"
#include "frontends/terminal/terminal_screen.h"
#include "frontends/terminal/terminal_signals.h"
#include "frontends/terminal/terminal_size.h"
#include "machine/frontend.h"
#include "machine/pc/clock.h"

namespace quorvex {

class TerminalFrontend final : public Frontend {
  public:
    // Takes over the terminal; throws std::runtime_error when there is none to take.
    explicit TerminalFrontend(frontends::Sound sound);
    // Gives the terminal back exactly as it was found.
    ~TerminalFrontend() override;
    TerminalFrontend(const TerminalFrontend&) = delete;
    TerminalFrontend& operator=(const TerminalFrontend&) = delete;

    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override;
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override;
    void tone(int hertz, int durationMs) override;
    void bell() override;

  private:
    // `found`: the terminal's modes before anything touched them.
    TerminalFrontend(const termios& found, frontends::Sound sound);
    // Applies a resize or a continue that a signal announced; gives the hangup that an ending
    // signal asked for (it is given again at every later wait).
    std::optional<InputEvent> catchUp();
    // Asks a terminal smaller than the frame to grow (once for each frame size in the whole
    // run, so a terminal made smaller by hand is not grown back) and gives it a moment to do
    // so before the size notice shows.
    void askToGrow(int frameRows, int frameColumns);

    pc::HostClock clock_;                                 // the host's time
    frontends::Sound sound_;                              // whether anything may sound
    frontends::SquareWaveSpeaker speaker_;                // tones through SDL's audio
    std::optional<terminal::TerminalSize> foundSize_;     // the size before anything changed
    std::set<std::pair<int, int>> askedFor_;              // frame sizes asked to grow for
    bool pointerShown_ = false;                           // as last presented
    terminal::TerminalCharset charset_;                   // the locale's, as the terminal's
    terminal::TerminalScreen screen_;                     // curses on the terminal
    std::unique_ptr<terminal::TerminalSignals> signals_;  // restore on every way out
    std::unique_ptr<terminal::TerminalInput> input_;      // the terminal's bytes as events
};

}  // namespace quorvex
