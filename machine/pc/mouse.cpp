#include "machine/pc/mouse.h"

#include <algorithm>

namespace quorvex::pc {

MouseStatus MouseDriver::query() {
    MouseStatus status{held_ | pressedSinceQuery_, x_, y_};
    pressedSinceQuery_ = 0;
    return status;
}

void MouseDriver::press(int buttonBit) {
    held_ |= buttonBit;
    pressedSinceQuery_ |= buttonBit;
}

void MouseDriver::release(int buttonBit) {
    held_ &= buttonBit == 0 ? 0 : ~buttonBit;
}

void MouseDriver::moveToPixel(int x, int y) {
    x_ = std::clamp(x, 0, video_.pixelWidth() - 1);
    y_ = std::clamp(y, 0, video_.pixelHeight() - 1);
}

void MouseDriver::moveToCell(int row, int column) {
    int cellHeight = video_.pixelHeight() / video_.rows();  // 8 in every mode
    moveToPixel((column - 1) * 8 + 4, (row - 1) * cellHeight + cellHeight / 2);
}

int MouseDriver::pointerRow() const {
    return std::min(y_ / (video_.pixelHeight() / video_.rows()) + 1, video_.rows());
}

int MouseDriver::pointerColumn() const {
    return x_ / 8 + 1;
}

}  // namespace quorvex::pc
