#pragma once
// What a front end gives the machine: it shows the cells, delivers input and makes sound.
// The terminal, the window and the test script are front ends.
#include <optional>
#include <string>

#include "machine/pc/clock.h"
#include "machine/pc/mouse.h"
#include "machine/pc/video.h"

namespace quorvex {

struct InputEvent {
    enum class Kind {
        Key,      // `key` holds a DOS key: one character, or code 0 and the scan code
        Press,    // `button` went down (1 left, 2 right, 4 middle)
        Release,  // `button` went up; 0 means every button
        Move,     // the pointer moved, no button change
        Close,    // the user closed the window or the terminal went away
    };
    Kind kind = Kind::Key;
    std::string key;
    int button = 0;
    // Where the pointer is, for Press, Release and Move: a text cell (row and column from 1)
    // or a pixel of the mode in force. At most one of the two is set; neither leaves the
    // pointer where it was.
    std::optional<std::pair<int, int>> cell;   // row, column
    std::optional<std::pair<int, int>> pixel;  // x, y
};

class Frontend {
  public:
    virtual ~Frontend() = default;

    virtual pc::Clock& clock() = 0;
    // Show the video memory as it is now, and the mouse pointer while the driver shows it.
    virtual void present(const pc::VideoMemory& video, const pc::PointerView& pointer) = 0;
    // The next input event, waiting at most timeoutMs for one (0: do not wait).
    virtual std::optional<InputEvent> waitEvent(int timeoutMs) = 0;
    // Start a tone; it plays on by itself for durationMs.
    virtual void tone(int hertz, int durationMs) = 0;
    virtual void bell() = 0;
};

// Thrown out of any wait when the front end reports Close: the program ends at once.
struct FrontendClosed {};

}  // namespace quorvex
