#include "machine/pc/video.h"

#include <algorithm>
#include <cassert>

namespace quorvex::pc {

namespace {
int rowsOf(VideoMode mode) {
    switch (mode) {
        case VideoMode::Grid80x60:
            return 60;
        case VideoMode::Grid80x43:
            return 43;
        case VideoMode::Text80x25:
            return 25;
    }
    return 25;
}
}  // namespace

VideoMemory::VideoMemory() {
    setMode(VideoMode::Text80x25);
}

void VideoMemory::setMode(VideoMode mode) {
    mode_ = mode;
    rows_ = rowsOf(mode);
    cells_.assign(static_cast<std::size_t>(rows_) * 80, Cell{});
    cursorRow_ = 1;
    cursorColumn_ = 1;
    ++generation_;
    if (modeSetListener_) modeSetListener_();
}

int VideoMemory::pixelHeight() const {
    switch (mode_) {
        case VideoMode::Grid80x60:
            return 480;
        case VideoMode::Grid80x43:
            return 350;
        case VideoMode::Text80x25:
            return 200;
    }
    return 200;
}

Cell VideoMemory::cell(int row, int column) const {
    assert(row >= 1 && row <= rows_ && column >= 1 && column <= 80);
    return cells_[static_cast<std::size_t>(row - 1) * 80 + static_cast<std::size_t>(column - 1)];
}

void VideoMemory::setCell(int row, int column, Cell cell) {
    assert(row >= 1 && row <= rows_ && column >= 1 && column <= 80);
    cells_[static_cast<std::size_t>(row - 1) * 80 + static_cast<std::size_t>(column - 1)] = cell;
    ++generation_;
}

void VideoMemory::clear() {
    std::fill(cells_.begin(), cells_.end(), Cell{});
    ++generation_;
}

void VideoMemory::scrollUp(int firstRow, int lastRow) {
    assert(firstRow >= 1 && lastRow <= rows_ && firstRow <= lastRow);
    auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(firstRow - 1) * 80;
    auto end = cells_.begin() + static_cast<std::ptrdiff_t>(lastRow) * 80;
    std::move(begin + 80, end, begin);
    std::fill(end - 80, end, Cell{});
    ++generation_;
}

void VideoMemory::setCursor(int row, int column) {
    assert(row >= 1 && row <= rows_ && column >= 1 && column <= 81);
    cursorRow_ = row;
    cursorColumn_ = column;
}

}  // namespace quorvex::pc
