#pragma once
// The mouse driver: show, hide, and "position and buttons" in the pixel coordinates of the
// mode in force (80x60: 640x480; 80x43: 640x350; 80x25: 640x200). While the pointer is shown
// the keyboard can drive it too, for terminals that report no mouse.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/pc/clock.h"
#include "machine/pc/video.h"

namespace quorvex::pc {

namespace button {
inline constexpr int Left = 1, Right = 2, Middle = 4;
}

struct MouseStatus {
    int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int x = 0;
    int y = 0;
};

// One press as the driver keeps it until a click wait takes it.
struct Press {
    int buttons = 0;  // those pressed together
    int x = 0;        // where the pointer was, in the mode's pixels
    int y = 0;
    std::uint64_t screen = 0;  // the screen shown when it was made
    std::int64_t atMs = 0;     // when, on the machine's clock
    bool held = false;         // no new press: a button held since one is pressed again
};

// What a front end draws of the pointer.
struct PointerView {
    bool shown = false;        // between the driver's show and its hide
    bool movedByKeys = false;  // the keys placed it last, not the host's pointer
    int x = 0;                 // the pixel in the mode in force
    int y = 0;
    int row = 1;  // its cell, from 1
    int column = 1;
    // Counts the times the driver put the pointer somewhere itself (a mode set, the keys), so
    // a front end with a pointer of its own moves that one along.
    std::uint64_t placements = 0;
    bool operator==(const PointerView&) const = default;
};

// The keys a shown pointer takes: the arrows, PgUp, PgDn, Home, End, Enter and the space bar
// (and Tab and Shift+Tab where a screen gave it stops, see setTabStops).
bool isPointerKey(std::string_view key);

using PointerCell = std::pair<int, int>;  // row, column

class MouseDriver {
  public:
    MouseDriver(const VideoMemory& video, const Clock& clock);

    // Driver functions 1, 2 and 3. A button counts as down when it is held now or was pressed
    // since the previous query, so a click shorter than one poll is never lost; the query
    // takes every press waiting.
    void show() { ++visible_; }
    void hide() { --visible_; }
    bool pointerVisible() const { return visible_ > 0; }
    MouseStatus query();

    // The click wait's own function: the oldest press made on the screen shown now, those made
    // on a screen gone being dropped on the way. With none, a button held since a press on
    // this screen is pressed again, where the pointer is now.
    std::optional<Press> takePress();
    // Whether a press came that no query or wait has taken yet.
    bool pressWaiting() const { return !presses_.empty(); }
    // Forgets the presses not taken (a click made while a wait that takes no clicks ran): only
    // a button still held, or one pressed from now on, shows in the next query.
    void forgetReleasedPresses() { presses_.clear(); }
    // The screen the user sees from now on; each press is stamped with it.
    void screenShown(std::uint64_t screen) { shownScreen_ = screen; }

    // What the front end reports. A cell is turned into the pixel at its centre. A press of
    // a button held already means its release was lost: the new press starts a new hold.
    void press(int buttonBit);
    void release(int buttonBit);  // 0 releases every button
    // A report of every button down now: a held button missing from it was let go.
    void reportButtonsDown(int buttonBits);
    void moveToPixel(int x, int y);
    void moveToCell(int row, int column);
    // Where a mode set leaves the pointer: the middle of the screen.
    void centre();
    // A DOS key while the pointer is shown: the arrows move it a cell, PgUp and PgDn ten rows,
    // Home and End to the ends of its row; Enter and the space bar click the left button, but
    // only while the keys placed the pointer, so it is seen where it clicks. True when the
    // key was one of these and is used up; any other key, or any key while the pointer is
    // hidden, belongs to the program.
    bool takeKey(std::string_view key);
    // Whether the keys may drive a shown pointer at all: off while a DOS program runs, whose
    // keys are its own whether or not it shows the pointer.
    void setKeysDrivePointer(bool on) { keysDrivePointer_ = on; }
    bool keysDrivePointer() const { return keysDrivePointer_; }
    // The keys put the pointer on a cell of the mode in force.
    void placeAtCell(int row, int column);
    // Where Tab and Shift+Tab put the shown pointer, in reading order: from the stop after it
    // (before it), or from the first (last) while the keys have not placed it, going round.
    // Taken with the other keys as they come, so a burst of keys acts in the order typed.
    // None: Tab is not the pointer's.
    void setTabStops(std::vector<PointerCell> stops) { tabStops_ = std::move(stops); }
    const std::vector<PointerCell>& tabStops() const { return tabStops_; }
    // The pointer's cell in the mode in force.
    int pointerRow() const;
    int pointerColumn() const;
    PointerView view() const;

  private:
    static constexpr std::size_t MostPresses = 256;  // a flood beyond is dropped

    const VideoMemory& video_;
    const Clock& clock_;
    int visible_ = 0;
    bool keysDrivePointer_ = true;
    int held_ = 0;
    std::uint64_t heldScreen_ = 0;  // the screen the held buttons were pressed on
    std::deque<Press> presses_;     // made and not yet taken, oldest first
    std::uint64_t shownScreen_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool movedByKeys_ = false;
    std::uint64_t placements_ = 0;
    std::vector<PointerCell> tabStops_;

    void tab(bool forward);
};

}  // namespace quorvex::pc
