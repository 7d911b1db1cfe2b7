/*
 * Prints text and numbers into the cells of a VideoMemory and reads, saves and restores them.
 * Printed characters go through drawCharacter, which sets a cell and moves the cursor on. After
 * the last column the cursor rests one past the edge, and the line ends only when more output or
 * an explicit line end comes. The cursor lives in the VideoMemory; TextScreen itself holds just
 * the colour in force.
 */
#include "console/text_screen.h"

#include <algorithm>
#include <string>

#include "machine/failure.h"

namespace quorvex {

namespace {
constexpr int ZoneWidth = 14;

// Cells whose shape in the 8x8 font is empty read back as a blank.
int visibleCode(std::uint8_t character) {
    if (character == 0 || character == 255) return 32;
    return character;
}

// The scroll region is rows 1 to rows - 1: the last row never scrolls.
void endLineOn(pc::VideoMemory& video) {
    // On 25 rows, a line ended on row 24 or 25 scrolls rows 1 to 24 and leaves the cursor on row
    // 24.
    int lastScrollRow = video.rows() - 1;
    if (video.cursorRow() >= lastScrollRow) {
        video.scrollUp(1, lastScrollRow);
        video.setCursor(lastScrollRow, 1);
    } else {
        video.setCursor(video.cursorRow() + 1, 1);
    }
}

bool pending(const pc::VideoMemory& video) {
    return video.cursorColumn() > video.columns();
}

void drawCharacter(pc::VideoMemory& video, char character, int colour) {
    if (pending(video)) endLineOn(video);
    int row = video.cursorRow();
    int column = video.cursorColumn();
    video.setCell(
        row, column,
        pc::Cell{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(colour)});
    video.setCursor(row, column + 1);
}

// Printed blanks clear the cells they pass over.
void blankUpTo(pc::VideoMemory& video, int column, int colour) {
    while (video.cursorColumn() < column) drawCharacter(video, ' ', colour);
}

void nextZone(pc::VideoMemory& video, int colour) {
    // Zones start at columns 1, 15, 29 and so on. On 80 columns the last full zone starts at 57:
    // from column 60 the next start, 71, would need columns up to 84, so the line is ended
    // instead.
    int zone = ZoneWidth * ((video.cursorColumn() - 1) / ZoneWidth + 1) + 1;
    if (zone + ZoneWidth - 1 > video.columns()) {
        endLineOn(video);
        return;
    }
    blankUpTo(video, zone, colour);
}
}  // namespace

void TextScreen::selectScreen(Configuration configuration) {
    if (video_.mode() == configuration) return;
    video_.setMode(configuration);
}

void TextScreen::setColour(int colour, int background) {
    // Every cell has a black background; the exit's request for 0 needs nothing more.
    static_cast<void>(background);
    colour_ = colour & 15;
}

void TextScreen::moveCursor(int row, int column) {
    if (row < 1 || row > rows() || column < 1 || column > columns())
        throw Failure(FailureCode::IllegalFunctionCall);
    video_.setCursor(row, column);
}

void TextScreen::endLine() {
    endLineOn(video_);
}

void TextScreen::printText(std::string_view text, Ending ending) {
    int columnsLeft = columns() - video_.cursorColumn() + 1;
    // Text too long for the rest of the row starts on a new one: at column 75 of 80 six characters
    // fit, and a seventh moves the whole text. From column 1 long text is left to wrap in
    // drawCharacter.
    if (static_cast<int>(text.size()) > columnsLeft && video_.cursorColumn() != 1) endLine();
    for (char character : text) drawCharacter(video_, character, colour_);
    switch (ending) {
        case Ending::EndLine:
            endLine();
            break;
        case Ending::Stay:
            break;
        case Ending::NextZone:
            nextZone(video_, colour_);
            break;
    }
}

void TextScreen::printNumber(long number, Ending ending) {
    std::string text = number < 0 ? "-" : " ";
    long long magnitude = number < 0 ? -static_cast<long long>(number) : number;
    text += std::to_string(magnitude) + ' ';
    printText(text, ending);
}

void TextScreen::tabTo(int column) {
    // Columns beyond the width wrap round and those below 1 count as 1: 85 on 80 columns gives 5.
    int target = (std::max(column, 1) - 1) % columns() + 1;
    if (video_.cursorColumn() > target) endLine();
    blankUpTo(video_, target, colour_);
}

void TextScreen::clearScreen() {
    video_.clear();
    video_.setCursor(1, 1);
}

void TextScreen::blankRow(int row) {
    moveCursor(row, 1);
    // A full row of blanks leaves the cursor past the edge without ending the line, so even the
    // last row is blanked without a scroll; the second move takes the cursor back.
    printText(std::string(static_cast<std::size_t>(columns()), ' '), Ending::Stay);
    moveCursor(row, 1);
}

int TextScreen::cursorRow() const {
    int row = video_.cursorRow();
    if (!pending(video_)) return row;
    // A waiting line end is counted as done, with the same limit as in endLineOn.
    return row >= rows() - 1 ? rows() - 1 : row + 1;
}

int TextScreen::readCell(int row, int column) const {
    if (row < 1 || row > rows() || column < 1 || column > columns())
        throw Failure(FailureCode::IllegalFunctionCall);
    return visibleCode(video_.cell(row, column).character);
}

void TextScreen::writeRow(int row, std::string_view text, int colour) {
    if (row < 1 || row > rows()) throw Failure(FailureCode::IllegalFunctionCall);
    for (int column = 1; column <= columns(); ++column) {
        auto at = static_cast<std::size_t>(column - 1);
        char character = at < text.size() ? text[at] : ' ';
        video_.setCell(
            row, column,
            pc::Cell{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(colour & 15)});
    }
}

TextScreen::Saved TextScreen::save() const {
    Saved saved;
    for (int row = 1; row <= rows(); ++row)
        for (int column = 1; column <= columns(); ++column)
            saved.cells.push_back(video_.cell(row, column));
    saved.cursorRow = video_.cursorRow();
    // The column may be one past the width, so a waiting line end survives save and restore.
    saved.cursorColumn = video_.cursorColumn();
    saved.cursorVisible = video_.cursorVisible();
    saved.colour = colour_;
    saved.screen = video_.screen();
    return saved;
}

void TextScreen::restore(const Saved& saved) {
    std::size_t at = 0;
    // Cells come back in the order save took them, row by row.
    for (int row = 1; row <= rows(); ++row)
        for (int column = 1; column <= columns() && at < saved.cells.size(); ++column)
            video_.setCell(row, column, saved.cells[at++]);
    video_.setCursor(saved.cursorRow, saved.cursorColumn);
    video_.setCursorVisible(saved.cursorVisible);
    colour_ = saved.colour;
    video_.resumeScreen(saved.screen);
}

}  // namespace quorvex
