/*
 * Writes characters into video memory at its cursor, acting on BEL, BS, CR and LF instead of
 * drawing them, and leaves the cursor where the next character goes. The cursor belongs to the
 * VideoMemory, so it is shared with other code that prints there and may arrive one past the last
 * column.
 */
#include "machine/pc/teletype.h"

#include <algorithm>

namespace quorvex::pc {

namespace {
// Down one row; at the bottom every row scrolls, the last one included.
void lineFeed(VideoMemory& video) {
    if (video.cursorRow() < video.rows()) {
        video.setCursor(video.cursorRow() + 1, video.cursorColumn());
    } else {
        video.scrollUp(1, video.rows());
    }
}
}  // namespace

void Teletype::write(char character) {
    switch (character) {
        case '\a':
            if (bell_) bell_();
            return;
        case '\b':
            if (video_.cursorColumn() > 1)
                video_.setCursor(video_.cursorRow(), std::min(video_.cursorColumn(), 81) - 1);
            return;
        case '\r':
            video_.setCursor(video_.cursorRow(), 1);
            return;
        case '\n': {
            // A pending cursor is pulled back to the last column, so LF does not carry the pending
            // state to the next row.
            int column = std::min(video_.cursorColumn(), video_.columns());
            lineFeed(video_);
            video_.setCursor(video_.cursorRow(), column);
            return;
        }
        default:
            break;
    }
    // The shell's printing may leave the cursor pending after the last column.
    if (video_.cursorColumn() > video_.columns()) {
        // Wraps before the cell's colour is read and the cell is written, as both need a column on
        // the screen.
        video_.setCursor(video_.cursorRow(), 1);
        lineFeed(video_);
    }
    std::uint8_t colour =
        keepsAttributes_ ? video_.cell(video_.cursorRow(), video_.cursorColumn()).colour : colour_;
    video_.setCell(video_.cursorRow(), video_.cursorColumn(),
                   Cell{static_cast<std::uint8_t>(character), colour});
    if (video_.cursorColumn() < video_.columns()) {
        video_.setCursor(video_.cursorRow(), video_.cursorColumn() + 1);
    } else {
        video_.setCursor(video_.cursorRow(), 1);
        lineFeed(video_);
    }
}

void Teletype::write(std::string_view text) {
    for (char character : text) write(character);
}

}  // namespace quorvex::pc
