#pragma once
// The mouse driver: show, hide, and "position and buttons" in the pixel coordinates of the
// mode in force (80x60: 640x480; 80x43: 640x350; 80x25: 640x200). While the pointer is shown
// the keyboard can drive it too, for terminals that report no mouse.
#include <string_view>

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

// What a front end draws of the pointer.
struct PointerView {
    bool shown = false;        // between the driver's show and its hide
    bool movedByKeys = false;  // the keys placed it last, not the host's pointer
    int x = 0;                 // the pixel in the mode in force
    int y = 0;
    int row = 1;  // its cell, from 1
    int column = 1;
    bool operator==(const PointerView&) const = default;
};

// The keys a shown pointer takes: the arrows, PgUp, PgDn, Home, End, Enter and the space bar.
bool isPointerKey(std::string_view key);

class MouseDriver {
  public:
    explicit MouseDriver(const VideoMemory& video) : video_(video) { centre(); }

    // Driver functions 1, 2 and 3. A button counts as down when it is held now or was pressed
    // since the previous query, so a click shorter than one poll is never lost.
    void show() { ++visible_; }
    void hide() { --visible_; }
    bool pointerVisible() const { return visible_ > 0; }
    MouseStatus query();

    // Whether a press came that no query has seen yet.
    bool pressWaiting() const { return pressedSinceQuery_ != 0; }
    // Forgets presses let go before now (a click made while a wait that takes no clicks ran):
    // only a button still held, or one pressed from now on, shows in the next query.
    void forgetReleasedPresses() { pressedSinceQuery_ = 0; }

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
    // Home and End to the ends of its row; Enter and the space bar click the left button.
    // True when the key was one of these and is used up; any other key, or any key while the
    // pointer is hidden, belongs to the program.
    bool takeKey(std::string_view key);
    // The pointer's cell in the mode in force.
    int pointerRow() const;
    int pointerColumn() const;
    PointerView view() const;

  private:
    void placeAtCell(int row, int column);

    const VideoMemory& video_;
    int visible_ = 0;
    int held_ = 0;
    int pressedSinceQuery_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool movedByKeys_ = false;
};

}  // namespace quorvex::pc
