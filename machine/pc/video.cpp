/*
 * Holds the cells, pixels, palette and cursor of the mode in force; edits that alter the picture
 * end in changed(), which raises generation_ and calls the observer at intervals. Cells form a
 * ring starting at top_, so a position must go through index(). Screen numbers are counted apart
 * from generation_.
 */
#include "machine/pc/video.h"

#include <algorithm>
#include <cassert>

namespace quorvex::pc {

VideoMemory::VideoMemory() {
    setMode(VideoMode::Text80x25);
}

void VideoMemory::setMode(VideoMode mode) {
    // Mode and geometry come first: rows(), columns() and graphics() read them to size the buffers
    // below.
    mode_ = mode;
    geometry_ = geometryOf(mode);
    cells_.assign(static_cast<std::size_t>(rows()) * static_cast<std::size_t>(columns()), Cell{});
    pixels_.assign(graphics() ? std::size_t{GraphicsWidth} * GraphicsHeight : 0, 0);
    dac_.reset();
    top_ = 0;
    rowsScrolledAway_ = 0;
    cursorRow_ = 1;
    cursorColumn_ = 1;
    cursorVisible_ = false;
    newScreen();
    if (modeSetListener_) modeSetListener_();
    changed();
}

Cell VideoMemory::cell(int row, int column) const {
    assert(row >= 1 && row <= rows() && column >= 1 && column <= columns());
    return cells_[index(row, column)];
}

void VideoMemory::setCell(int row, int column, Cell cell) {
    assert(row >= 1 && row <= rows() && column >= 1 && column <= columns());
    cells_[index(row, column)] = cell;
    changed();
}

void VideoMemory::setPixel(std::uint32_t offset, std::uint8_t colour) {
    assert(offset < pixels_.size());
    if (pixels_[offset] == colour) return;
    pixels_[offset] = colour;
    changed();
}

void VideoMemory::clear() {
    std::fill(cells_.begin(), cells_.end(), Cell{});
    rowsScrolledAway_ = 0;
    newScreen();
    changed();
}

void VideoMemory::resumeScreen(std::uint64_t earlier) {
    assert(earlier <= screensMade_);
    // screensMade_ stays put, so numbers are not reused: after 5 screens, resuming 3 makes the
    // next new one 6.
    screen_ = earlier;
}

void VideoMemory::scrollUp(int firstRow, int lastRow) {
    assert(firstRow >= 1 && lastRow <= rows() && firstRow <= lastRow);
    auto rowStart = [&](int row) {
        return cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 1));
    };
    if (firstRow == 1) ++rowsScrolledAway_;
    if (firstRow == 1 && lastRow == rows()) {
        top_ = top_ + 1 == rows() ? 0 : top_ + 1;  // the first row comes round as the last
    } else {
        // Going downwards, each row is copied before it is overwritten.
        for (int row = firstRow; row < lastRow; ++row)
            std::copy(rowStart(row + 1), rowStart(row + 1) + columns(), rowStart(row));
    }
    // After a full scroll this is the old first row, so it is blanked only once top_ has moved.
    std::fill(rowStart(lastRow), rowStart(lastRow) + columns(), Cell{});
    changed();
}

void VideoMemory::changed() {
    ++generation_;
    if (--changesToNotice_ > 0) return;
    // Set again before the observer runs, so a change made inside it does not call it again at
    // once.
    changesToNotice_ = ChangesPerNotice;
    if (changesObserver_) changesObserver_();
}

void VideoMemory::setCursor(int row, int column) {
    assert(row >= 1 && row <= rows() && column >= 1 && column <= columns() + 1);
    if (cursorVisible_ && (row != cursorRow_ || column != cursorColumn_)) changed();
    cursorRow_ = row;
    cursorColumn_ = column;
}

void VideoMemory::setCursorVisible(bool visible) {
    if (visible == cursorVisible_) return;
    cursorVisible_ = visible;
    changed();
}

}  // namespace quorvex::pc
