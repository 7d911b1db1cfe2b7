#pragma once
// What a front end gives the machine: it shows the cells, delivers input and makes sound.
// The terminal, the window and the test script are front ends.
#include <cstdint>
#include <optional>
#include <string>

#include "machine/dos/process.h"  // FrontendClosed
#include "machine/pc/clock.h"
#include "machine/pc/mouse.h"
#include "machine/pc/video.h"

namespace quorvex {

struct InputEvent {
    enum class Kind {
        Key,      // `key` holds a DOS key: one character, or code 0 and the scan code
        Press,    // `button` went down (1 left, 2 right, 4 middle)
        Release,  // `button` went up; 0 means every button
        Move,     // the pointer moved; see `buttonsDown`
        Break,    // Ctrl+Break (Ctrl+C comes as the key of code 3)
        Close,    // the user asked to close the window: a program may ask back first
        Hangup,   // the terminal went away or the program was told to end: none can be asked
    };
    Kind kind = Kind::Key;
    std::string key;
    int button = 0;
    // Where the pointer is, for Press, Release and Move: a text cell (row and column from 1)
    // or a pixel of the mode in force. At most one of the two is set; neither leaves the
    // pointer where it was.
    std::optional<std::pair<int, int>> cell;   // row, column
    std::optional<std::pair<int, int>> pixel;  // x, y
    // For Move, when the report says which buttons are down (all of them): a button held in
    // the driver and not down here was let go without its release being seen.
    std::optional<int> buttonsDown;
};

class Frontend {
  public:
    virtual ~Frontend() = default;

    virtual pc::Clock& clock() = 0;
    // Show the video memory as it is now, and the mouse pointer while the driver shows it.
    virtual void present(const pc::VideoMemory& video, const pc::PointerView& pointer) = 0;
    // The next input event. With none waiting, waits until one comes, or until the clock
    // shows `untilMs` (none: no limit; a moment already past: do not wait). A resize or a
    // signal the front end handles itself does not end the wait.
    virtual std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) = 0;
    // Start a tone; it plays on by itself for durationMs.
    virtual void tone(int hertz, int durationMs) = 0;
    virtual void bell() = 0;
};

}  // namespace quorvex
