#include "frontends/terminal/terminal_screen.h"

#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "frontends/common/code_page_437.h"

// term.h names the terminal's capabilities as macros; its "columns" would hide the video's.
#undef columns

namespace quorvex::terminal {

namespace {

std::string capability(const char* name) {
    char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return "";
    return text;
}

}  // namespace

TerminalScreen::TerminalScreen() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("Quorvex needs a terminal on its standard input and output");
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("this terminal type is not known to curses");
    cbreak();
    noecho();
    nonl();
    leaveok(stdscr, TRUE);
    curs_set(0);
    palette_ = std::make_unique<TerminalPalette>();
    erase();
    refresh();
}

TerminalScreen::~TerminalScreen() {
    end();
}

std::string TerminalScreen::leaveBytes() const {
    return capability("sgr0") + capability("cnorm") + capability("rmcup");
}

std::string TerminalScreen::reenterBytes() const {
    return capability("smcup") + capability("civis");
}

void TerminalScreen::show(const pc::VideoMemory& video, const pc::PointerView& pointer) {
    bool drawPointer = pointer.shown && pointer.movedByKeys;
    pointerRow_ = drawPointer ? pointer.row : 0;
    pointerColumn_ = drawPointer ? pointer.column : 0;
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
    cursorColumn_ = std::min(video.cursorColumn(), frameColumns_);
    draw();
}

void TerminalScreen::fitToTerminal() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    draw();
}

void TerminalScreen::redrawEverything() {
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
            wchar_t shape[2] = {
                static_cast<wchar_t>(frontends::unicodeOfCodePage437(cell.character)), 0};
            cchar_t drawn;
            setcchar(&drawn, shape, look.attributes, look.pair, nullptr);
            mvadd_wch(row, column, &drawn);
        }
    }
}

void TerminalScreen::placeCursor() {
    bool shown = cursorShown_ && !showsSizeNotice();
    leaveok(stdscr, shown ? FALSE : TRUE);
    curs_set(shown ? 1 : 0);
    if (shown) move(cursorRow_ - 1, cursorColumn_ - 1);
}

void TerminalScreen::drawSizeNotice() {
    std::string notice = "Quorvex needs " + std::to_string(frameColumns_) + "x" +
                         std::to_string(frameRows_) + "; this terminal is " + std::to_string(COLS) +
                         "x" + std::to_string(LINES);
    CellLook look = palette_->look(7);
    attrset(look.attributes | COLOR_PAIR(look.pair));
    mvaddnstr(LINES / 2, 0, notice.c_str(), static_cast<int>(notice.size()));
    attrset(A_NORMAL);
}

}  // namespace quorvex::terminal
