#include "machine/pc/mouse.h"

#include <algorithm>

#include "machine/pc/keyboard.h"

namespace quorvex::pc {

namespace {
constexpr int PageRows = 10;
constexpr char Enter = 13;
constexpr char Space = ' ';

int cellWidth(const VideoMemory& video) {
    return video.geometry().cellWidth;
}

int cellHeight(const VideoMemory& video) {
    return video.geometry().cellHeight;
}
}  // namespace

bool isPointerKey(std::string_view key) {
    if (key.size() == 1) return key.front() == Enter || key.front() == Space;
    if (key.size() != 2 || key.front() != '\0') return false;
    switch (key.back()) {
        case scan::Up:
        case scan::Down:
        case scan::Left:
        case scan::Right:
        case scan::PageUp:
        case scan::PageDown:
        case scan::Home:
        case scan::End:
            return true;
        default:
            return false;
    }
}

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

void MouseDriver::reportButtonsDown(int buttonBits) {
    held_ &= buttonBits;
}

void MouseDriver::moveToPixel(int x, int y) {
    x_ = std::clamp(x, 0, video_.pixelWidth() - 1);
    y_ = std::clamp(y, 0, video_.pixelHeight() - 1);
    movedByKeys_ = false;
}

void MouseDriver::moveToCell(int row, int column) {
    moveToPixel((column - 1) * cellWidth(video_) + cellWidth(video_) / 2,
                (row - 1) * cellHeight(video_) + cellHeight(video_) / 2);
}

void MouseDriver::centre() {
    moveToPixel(video_.pixelWidth() / 2, video_.pixelHeight() / 2);
}

bool MouseDriver::takeKey(std::string_view key) {
    if (!pointerVisible() || !isPointerKey(key)) return false;
    if (key.size() == 1) {
        press(button::Left);
        release(button::Left);
        return true;
    }
    int row = pointerRow();
    int column = pointerColumn();
    switch (key.back()) {
        case scan::Up:
            --row;
            break;
        case scan::Down:
            ++row;
            break;
        case scan::Left:
            --column;
            break;
        case scan::Right:
            ++column;
            break;
        case scan::PageUp:
            row -= PageRows;
            break;
        case scan::PageDown:
            row += PageRows;
            break;
        case scan::Home:
            column = 1;
            break;
        default:  // End
            column = video_.columns();
            break;
    }
    placeAtCell(std::clamp(row, 1, video_.rows()), std::clamp(column, 1, video_.columns()));
    return true;
}

int MouseDriver::pointerRow() const {
    return std::min(y_ / cellHeight(video_) + 1, video_.rows());
}

int MouseDriver::pointerColumn() const {
    return x_ / cellWidth(video_) + 1;
}

PointerView MouseDriver::view() const {
    return PointerView{pointerVisible(), movedByKeys_, x_, y_, pointerRow(), pointerColumn()};
}

void MouseDriver::placeAtCell(int row, int column) {
    moveToCell(row, column);
    movedByKeys_ = true;
}

}  // namespace quorvex::pc
