#pragma once
// The mouse driver: show, hide, and "position and buttons" in the pixel coordinates of the
// mode in force (80x60: 640x480; 80x43: 640x350; 80x25: 640x200).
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

class MouseDriver {
  public:
    explicit MouseDriver(const VideoMemory& video) : video_(video) {}

    // Driver functions 1, 2 and 3. A button counts as down when it is held now or was pressed
    // since the previous query, so a click shorter than one poll is never lost.
    void show() { ++visible_; }
    void hide() { --visible_; }
    bool pointerVisible() const { return visible_ > 0; }
    MouseStatus query();

    // What the front end reports. A cell is turned into the pixel at its centre.
    void press(int buttonBit);
    void release(int buttonBit);  // 0 releases every button
    void moveToPixel(int x, int y);
    void moveToCell(int row, int column);
    // The pointer's cell in the mode in force.
    int pointerRow() const;
    int pointerColumn() const;

  private:
    const VideoMemory& video_;
    int visible_ = 0;
    int held_ = 0;
    int pressedSinceQuery_ = 0;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace quorvex::pc
