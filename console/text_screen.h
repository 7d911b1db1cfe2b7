#pragma once
// TextScreen: the single console. The shell prints on it with its own rules (print zones,
// the print tab, a scroll region that leaves the last row alone) and reads cells back from it;
// outside programs draw on the same cells through the teletype.
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/pc/video.h"

namespace quorvex {

using Configuration = pc::VideoMode;  // Grid80x60, Grid80x43, Text80x25

enum class Ending {
    EndLine,   // end the line after the item
    Stay,      // leave the cursor after the item
    NextZone,  // move to the next 14-column print zone
};

class TextScreen {
  public:
    explicit TextScreen(pc::VideoMemory& video) : video_(video) {}

    // Nothing happens when the configuration is already in force.
    void selectScreen(Configuration configuration);
    Configuration configuration() const { return video_.mode(); }
    void setColour(int colour, int background = 0);
    int colour() const { return colour_; }
    void moveCursor(int row, int column);  // fails with 5 outside the grid
    void printText(std::string_view text, Ending ending);
    void printNumber(long number, Ending ending);  // sign place, digits, one blank
    void tabTo(int column);
    void clearScreen();
    // Blanks the row in the colour in force and puts the cursor at its start.
    void blankRow(int row);
    int cursorRow() const;  // the row the next character goes to
    int cursorColumn() const { return video_.cursorColumn(); }
    int readCell(int row, int column) const;  // fails with 5 outside the grid
    int rows() const { return video_.rows(); }
    // Rows scrolled off the top since the screen was last cleared.
    int rowsScrolledAway() const { return video_.rowsScrolledAway(); }
    int columns() const { return video_.columns(); }
    // Which screen is shown (see VideoMemory::screen): a press belongs to the screen it was
    // made on. A screen drawn again as it was is the same screen; a message drawn to be
    // waited on makes a screen of its own.
    std::uint64_t screenShown() const { return video_.screen(); }
    void resumeScreen(std::uint64_t earlier) { video_.resumeScreen(earlier); }
    void showAnew() { video_.newScreen(); }
    // A row written whole in one colour, the text cut or padded with blanks to the width; the
    // cursor and the colour in force stay as they are (a status line beside what is printed).
    void writeRow(int row, std::string_view text, int colour);

    // The screen as it is, to be put back after another was shown over it (in the same
    // configuration): cells, cursor, colour, and which screen it is.
    struct Saved {
        std::vector<pc::Cell> cells;
        int cursorRow = 1;
        int cursorColumn = 1;
        bool cursorVisible = false;
        int colour = 7;
        std::uint64_t screen = 0;
    };
    Saved save() const;
    void restore(const Saved& saved);

    // Ending a line: the scroll region is rows 1 to rows - 1.
    void endLine();

  private:
    pc::VideoMemory& video_;
    int colour_ = 7;
};

}  // namespace quorvex
