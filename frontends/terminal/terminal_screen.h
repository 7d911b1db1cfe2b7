#pragma once
// The terminal as a screen: curses on the real terminal, the last frame kept so it can be
// drawn again after a resize or a stop, and a notice when the terminal is too small for it.
#include <curses.h>

#include <memory>
#include <string>
#include <vector>

#include "frontends/terminal/cell_shapes.h"
#include "frontends/terminal/terminal_palette.h"
#include "frontends/terminal/terminal_size.h"
#include "machine/pc/mouse.h"
#include "machine/pc/video.h"

namespace quorvex::terminal {

class TerminalScreen {
  public:
    // Takes over the terminal on standard input and output (alternate screen, no cursor),
    // whose characters are shown in `charset`. Throws std::runtime_error when they are not a
    // terminal curses can drive.
    explicit TerminalScreen(const TerminalCharset& charset);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Bytes that give the screen back (cursor shown, alternate screen left) and take it again.
    std::string leaveBytes() const;
    std::string reenterBytes() const;

    // The pointer is drawn as its cell in inverse once the keys have moved it; otherwise the
    // terminal's own mouse cursor shows where it is.
    void show(const pc::VideoMemory& video, const pc::PointerView& pointer);
    // The terminal changed size: take its new size from the kernel and draw again.
    void fitToTerminal();
    // The terminal's contents are unknown (after a stop): send every cell again.
    void redrawEverything();
    void beep();
    // The terminal is too small for the frame: the notice stands in its place.
    bool showsSizeNotice() const;
    // The terminal's size as curses last took it.
    TerminalSize size() const;
    // Gives the terminal back the ordinary curses way.
    void end();

  private:
    void draw();
    void drawFrame();
    void drawSizeNotice();
    void placeCursor();

    SCREEN* screen_ = nullptr;                  // the curses screen on the terminal
    std::unique_ptr<TerminalPalette> palette_;  // colour pairs, made once curses runs
    CellShapes shapes_;                         // what each code is drawn as
    int frameRows_ = 0;                         // rows of the kept frame (0: none yet)
    int frameColumns_ = pc::geometryOf(pc::VideoMode::Text80x25).columns;  // its columns
    std::vector<pc::Cell> frame_;  // the cells last shown, row by row
    int pointerRow_ = 0;           // the cell drawn in inverse (0: none)
    int pointerColumn_ = 0;
    bool cursorShown_ = false;  // the frame shows the cursor, at:
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool ended_ = false;  // end() has run
};

}  // namespace quorvex::terminal
