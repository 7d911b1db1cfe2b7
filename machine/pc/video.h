#pragma once
// Video memory: the cells of the mode in force, their colours, and the one cursor that the
// shell's printing and the BIOS teletype share.
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/pc/vga/dac.h"
#include "machine/pc/video_mode.h"

namespace quorvex::pc {

struct Cell {
    std::uint8_t character = 32;  // code page 437
    // The VGA attribute: foreground in bits 0-3, background in 4-6, bit 7 a bright background
    // (blink, on a PC that blinks). The shell's own screens keep the background black.
    std::uint8_t colour = 7;
    bool operator==(const Cell&) const = default;
};

class VideoMemory {
  public:
    VideoMemory();

    // A mode set always blanks every cell and homes the cursor, even to the mode in force.
    void setMode(VideoMode mode);
    // Called after every mode set (the mouse driver puts its pointer back in the middle).
    void onModeSet(std::function<void()> listener) { modeSetListener_ = std::move(listener); }
    VideoMode mode() const { return mode_; }
    const ModeGeometry& geometry() const { return geometry_; }
    int rows() const { return geometry_.rows; }
    int columns() const { return geometry_.columns; }
    // Pixel size the mouse driver reports in for this mode (640x480, 640x350, 640x200).
    int pixelWidth() const { return geometry_.pixelWidth; }
    int pixelHeight() const { return geometry_.pixelHeight; }

    // Rows and columns from 1; out-of-range positions are the caller's bug (asserted).
    Cell cell(int row, int column) const;
    void setCell(int row, int column, Cell cell);
    void clear();
    // Rows firstRow+1..lastRow move up one row; lastRow becomes blank.
    void scrollUp(int firstRow, int lastRow);
    // Rows scrolled off the top since the last clear or mode set: what was drawn there is
    // no longer where it was drawn.
    int rowsScrolledAway() const { return rowsScrolledAway_; }

    // The cursor: row 1..rows, column 1..columns+1 (columns+1: the last column was just
    // written and the next character goes to the next row).
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    void setCursor(int row, int column);
    // Whether the cursor shows where it is, as the blinking mark of a text being typed; a
    // mode set hides it. While it shows, a move of it is a change to show.
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible);

    // Which screen is shown: a new count whenever the screen is cleared or the mode set, so a
    // press can be told apart as made on this screen or on one gone. Writing cells (a
    // re-coloured entry) keeps the screen.
    std::uint64_t screen() const { return screen_; }
    // The screen `earlier` is shown again, as it was (a panel re-coloured, a screen put back).
    void resumeScreen(std::uint64_t earlier);
    // What is drawn from now on is a screen of its own, though nothing was cleared (a message
    // waited on below what was there).
    void newScreen() { screen_ = ++screensMade_; }

    // The graphics mode's pixels, one byte each, row by row (320x200), as colours of the
    // palette; a mode set blanks them and loads the palette anew.
    static constexpr int GraphicsWidth = 320, GraphicsHeight = 200;
    bool graphics() const { return mode_ == VideoMode::Graphics320x200; }
    std::uint8_t pixel(std::uint32_t offset) const { return pixels_[offset]; }
    void setPixel(std::uint32_t offset, std::uint8_t colour);
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    const vga::Dac& dac() const { return dac_; }
    // The palette's index registers, whose moves change nothing shown.
    vga::Dac& dacRegisters() { return dac_; }
    // The palette changed through `change`.
    template <typename Change>
    void changeDac(Change&& change) {
        change(dac_);
        changed();
    }

    // Increases on every change of cells or mode, so a front end knows when to redraw.
    std::uint64_t generation() const { return generation_; }
    // Runs after every ChangesPerNotice-th change, so that what a program writes can be shown
    // while it runs without a look at the clock on every cell.
    static constexpr int ChangesPerNotice = 256;
    void onChanges(std::function<void()> observer) { changesObserver_ = std::move(observer); }

  private:
    void changed();

    // The rows are kept as a ring: screen row 1 is stored row top_, so a scroll of the whole
    // screen moves no cells.
    std::size_t index(int row, int column) const {
        int stored = top_ + row - 1;
        if (stored >= rows()) stored -= rows();
        return static_cast<std::size_t>(stored * columns() + column - 1);
    }

    VideoMode mode_ = VideoMode::Text80x25;
    ModeGeometry geometry_ = geometryOf(VideoMode::Text80x25);
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = false;
    std::vector<Cell> cells_;
    std::vector<std::uint8_t> pixels_;
    vga::Dac dac_;
    int top_ = 0;  // the stored row shown as row 1
    int rowsScrolledAway_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t screen_ = 0;
    std::uint64_t screensMade_ = 0;  // so a count is never given to two screens
    std::function<void()> modeSetListener_;
    std::function<void()> changesObserver_;
    int changesToNotice_ = ChangesPerNotice;
};

}  // namespace quorvex::pc
