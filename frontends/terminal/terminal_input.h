#pragma once
// The terminal's raw bytes read with poll() until a deadline or without one, decoded into input
// events. An Esc byte with nothing after it is delivered once the escape delay has passed.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "frontends/terminal/input_decoder.h"
#include "frontends/terminal/terminal_charset.h"
#include "machine/frontend.h"
#include "machine/pc/clock.h"

namespace quorvex::terminal {

class TerminalInput {
  public:
    // `onWake` runs whenever `wakeDescriptor` becomes readable during a wait, and may give an
    // event that ends the wait (a hangup); characters come in `charset`.
    using OnWake = std::function<std::optional<InputEvent>()>;
    TerminalInput(const pc::Clock& clock, TerminalCharset charset, int wakeDescriptor,
                  OnWake onWake);

    // The next event, waiting for one until the clock shows `untilMs` (none: no limit);
    // Close once the terminal has gone away.
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs);

  private:
    std::optional<InputEvent> takeDecoded();
    // One poll of the terminal and the wake pipe for up to waitMs (-1: no limit), reading
    // what came; false when nothing came.
    bool readWaiting(int waitMs);
    // Reads what the terminal has sent; false when it has gone away.
    // (A hangup the wake gave is handed out before anything else.)
    bool readBytes();
    // Reads what the terminal has already sent, if anything; true when nothing was waiting
    // (or the terminal has gone away).
    bool nothingMoreWaiting();
    int escapeDelayLeft(std::int64_t now) const;

    const pc::Clock& clock_;           // for the deadline and the escape delay
    TerminalCharset charset_;          // what the terminal's characters are sent in
    int wakeDescriptor_;               // a pipe that wakes the wait for a resize
    OnWake onWake_;                    // what a wake-up does
    std::optional<InputEvent> woken_;  // the event a wake-up gave, not yet handed out
    std::string pending_;              // bytes of a sequence not yet complete
    Carry carry_ = Carry::Nothing;     // an overlong sequence is being dropped
    std::int64_t lastByteAt_ = 0;      // when the newest byte arrived
    std::deque<InputEvent> decoded_;   // events decoded and not yet handed out
    bool closed_ = false;              // the terminal went away
};

}  // namespace quorvex::terminal
