#include "frontends/terminal/terminal_palette.h"

namespace quorvex::terminal {

namespace {

// PC order (blue before red) to the terminal's ANSI order (red before blue).
short ansiOf(int pcColour) {
    static constexpr short Dim[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return static_cast<short>(Dim[pcColour & 7] + (pcColour & 8));
}

}  // namespace

TerminalPalette::TerminalPalette() {
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS > 16) {
        depth_ = Depth::Sixteen;
        for (int colour = 0; colour < 16; ++colour)
            init_pair(static_cast<short>(colour + 1), ansiOf(colour), COLOR_BLACK);
        return;
    }
    if (COLOR_PAIRS <= 8) return;
    depth_ = Depth::Eight;
    for (int colour = 0; colour < 8; ++colour)
        init_pair(static_cast<short>(colour + 1), ansiOf(colour), COLOR_BLACK);
}

CellLook TerminalPalette::look(std::uint8_t pcColour) const {
    int colour = pcColour & 15;
    bool bright = colour >= 8;
    switch (depth_) {
        case Depth::Sixteen:
            return CellLook{static_cast<short>(colour + 1), A_NORMAL};
        case Depth::Eight:
            return CellLook{static_cast<short>((colour & 7) + 1), bright ? A_BOLD : A_NORMAL};
        case Depth::None:
            break;
    }
    return CellLook{0, bright ? A_BOLD : A_NORMAL};
}

}  // namespace quorvex::terminal
