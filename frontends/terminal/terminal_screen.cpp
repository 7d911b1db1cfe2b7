/*
 * Draws the machine's video memory on a real terminal through curses and gives the terminal back
 * at the end. show() copies the frame, cursor and pointer into members, and draw() paints from
 * those copies alone, so a resize or a continue can repaint without the video memory. Where the
 * terminal is smaller than the frame, a notice of the size needed takes the frame's place. Rows
 * and columns count from 1 in the video's terms and from 0 in curses'. The terminfo lookups need
 * the screen that the constructor opens, so they come after newterm and before delscreen.
 */
#include "frontends/terminal/terminal_screen.h"

#include "frontends/terminal/half_block_picture.h"

#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// term.h names the terminal's capabilities as macros; its "columns" would hide the video's.
#undef columns

namespace quorvex::terminal {

namespace {

std::string capability(const char* name) {
    char* text = tigetstr(name);
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a
    // string capability; both become an empty string, which callers can join or write without
    // harm.
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return "";
    return text;
}

// The VT100 letters the terminal draws from its alternate character set: the first of each pair
// in terminfo's acsc, when it can switch to that set at all.
std::string alternateLetters() {
    std::string pairs = capability("acsc");
    if (capability("smacs").empty()) return "";
    std::string letters;
    // An acsc of "aaffgg" gives "afg"; an odd character at the end, having no partner, is left
    // out.
    for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) letters += pairs[at];
    return letters;
}

// The text in rows of at most `width` characters, broken between words where it can be.
std::vector<std::string> wrappedToWidth(const std::string& text, std::size_t width) {
    std::vector<std::string> rows;
    std::string row;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        // The 1 is the space before the word. At width 10, "smaller" (7) and "font" (4) would make
        // 12, so "font" starts a new row. A single word longer than the width still gets a row of
        // its own, too long, which the caller cuts when drawing.
        if (!row.empty() && row.size() + 1 + word.size() > width) {
            rows.push_back(row);
            row.clear();
        }
        row += (row.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

}  // namespace

TerminalScreen::TerminalScreen(const TerminalCharset& charset) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("Quorvex needs a terminal on its standard input and output");
    // newterm returns null for an unknown terminal, where initscr would end the program, so the
    // caller gets an exception instead.
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("this terminal type is not known to curses");
    cbreak();
    noecho();
    nonl();
    leaveok(stdscr, TRUE);
    curs_set(0);
    // The palette calls start_color and reads COLORS, which need a running curses screen.
    palette_ = std::make_unique<TerminalPalette>();
    std::string lineDrawing = alternateLetters();
    shapes_ = cellShapesFor(
        charset, [&](char letter) { return lineDrawing.find(letter) != std::string::npos; });
    erase();
    refresh();
}

TerminalScreen::~TerminalScreen() {
    end();
}

// A capability the terminal lacks adds nothing. The frontend stores these bytes with the modes to
// restore, so they are put together while terminfo can still be asked.
std::string TerminalScreen::leaveBytes() const {
    return capability("sgr0") + capability("cnorm") + capability("rmcup");
}

std::string TerminalScreen::reenterBytes() const {
    return capability("smcup") + capability("civis");
}

void TerminalScreen::show(const pc::VideoMemory& video, const pc::PointerView& pointer) {
    bool drawPointer = pointer.shown && pointer.movedByKeys;
    // Cells count from 1, so 0 matches none and stands for no pointer to draw.
    pointerRow_ = drawPointer ? pointer.row : 0;
    pointerColumn_ = drawPointer ? pointer.column : 0;
    if (video.graphics()) {
        // Pixels: a coarser picture of them, in half-block cells, and no text cursor.
        frameRows_ = PictureRows;
        frameColumns_ = PictureColumns;
        frame_ = halfBlockPicture(video);
        pointerRow_ = pointerColumn_ = 0;
        cursorShown_ = false;
        draw();
        return;
    }
    frameRows_ = video.rows();
    frameColumns_ = video.columns();
    frame_.resize(static_cast<std::size_t>(frameRows_) * frameColumns_);
    for (int row = 1; row <= frameRows_; ++row) {
        for (int column = 1; column <= frameColumns_; ++column)
            frame_[static_cast<std::size_t>((row - 1) * frameColumns_ + column - 1)] =
                video.cell(row, column);
    }
    cursorShown_ = video.cursorVisible();
    cursorRow_ = video.cursorRow();
    // Keeps a cursor column past the right edge on the last column, so 81 in an 80-column frame
    // becomes 80.
    cursorColumn_ = std::min(video.cursorColumn(), frameColumns_);
    draw();
}

void TerminalScreen::fitToTerminal() {
    winsize size{};
    // When the size can't be read or comes as zero, curses keeps the one it has, and the frame is
    // still redrawn.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    draw();
}

void TerminalScreen::redrawEverything() {
    // Curses sends only what differs from what it believes is on the terminal. After a stop that
    // belief may be wrong, so the next refresh has to clear and repaint everything.
    clearok(curscr, TRUE);
    draw();
}

void TerminalScreen::beep() {
    ::beep();
}

TerminalSize TerminalScreen::size() const {
    return TerminalSize{LINES, COLS};
}

bool TerminalScreen::showsSizeNotice() const {
    return LINES < frameRows_ || COLS < frameColumns_;
}

void TerminalScreen::end() {
    // The frontend ends the screen itself and the destructor calls this again; a second delscreen
    // would free the same screen twice.
    if (ended_) return;
    ended_ = true;
    endwin();
    // endwin leaves the cursor as it was; show it for whatever runs next.
    std::string showCursor = capability("cnorm");
    std::fputs(showCursor.c_str(), stdout);
    std::fflush(stdout);
    delscreen(screen_);
}

void TerminalScreen::draw() {
    erase();
    if (showsSizeNotice()) {
        drawSizeNotice();
    } else {
        drawFrame();
    }
    // Comes after the drawing, which moves the curses cursor along, and before the refresh that
    // puts the terminal's cursor there.
    placeCursor();
    refresh();
}

void TerminalScreen::drawFrame() {
    for (int row = 0; row < frameRows_; ++row) {
        for (int column = 0; column < frameColumns_; ++column) {
            const pc::Cell& cell = frame_[static_cast<std::size_t>(row * frameColumns_ + column)];
            CellLook look = palette_->look(cell.colour);
            if (row + 1 == pointerRow_ && column + 1 == pointerColumn_)
                look.attributes ^= A_REVERSE;
            const CellShape& shape = shapes_[cell.character];
            // With this attribute the terminal draws the letter from its alternate character set,
            // as a line or block shape.
            if (shape.alternate) look.attributes |= A_ALTCHARSET;
            wchar_t text[2] = {static_cast<wchar_t>(shape.character), 0};
            cchar_t drawn;
            setcchar(&drawn, text, look.attributes, look.pair, nullptr);
            mvadd_wch(row, column, &drawn);
        }
    }
}

void TerminalScreen::placeCursor() {
    bool shown = cursorShown_ && !showsSizeNotice();
    // With leaveok on, curses may leave the cursor wherever drawing ended, so it is turned off
    // while the cursor shows.
    leaveok(stdscr, shown ? FALSE : TRUE);
    curs_set(shown ? 1 : 0);
    if (shown) move(cursorRow_ - 1, cursorColumn_ - 1);
}

void TerminalScreen::drawSizeNotice() {
    const std::string notice[] = {
        "Quorvex needs " + std::to_string(frameColumns_) + "x" + std::to_string(frameRows_) +
            "; this terminal is " + std::to_string(COLS) + "x" + std::to_string(LINES),
        "Grow it: a smaller font, xterm -geometry " + std::to_string(frameColumns_) + "x" +
            std::to_string(frameRows_) + ", tmux resize-window -x " +
            std::to_string(frameColumns_) + " -y " + std::to_string(frameRows_),
    };
    CellLook look = palette_->look(7);
    attrset(look.attributes | COLOR_PAIR(look.pair));
    int row = LINES / 2;
    for (const std::string& line : notice) {
        for (const std::string& part : wrappedToWidth(line, static_cast<std::size_t>(COLS))) {
            // The notice starts halfway down, at row 12 of 24; on a very small terminal the rows
            // that fall below the bottom are dropped.
            if (row < LINES)
                mvaddnstr(row, 0, part.c_str(), std::min(static_cast<int>(part.size()), COLS));
            ++row;
        }
    }
    attrset(A_NORMAL);
}

}  // namespace quorvex::terminal
