#include "frontends/terminal/terminal_palette.h"

#include <cstdlib>

namespace quorvex::terminal {

namespace {

// PC order (blue before red) to the terminal's ANSI order (red before blue).
short ansiOf(int pcColour) {
    static constexpr short Dim[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return static_cast<short>(Dim[pcColour & 7] + (pcColour & 8));
}

// Whether the user asked for no colours (NO_COLOR set and not empty).
bool noColourAsked() {
    const char* asked = std::getenv("NO_COLOR");
    return asked != nullptr && *asked != '\0';
}

// Without colours, attributes keep apart what colours told apart: light green, the colour of
// plain names and of most messages, stays plain, so a tagged name (bright white), a directory
// (light magenta), a title or a prompt in the other bright colours stands out in bold.
attr_t attributesWithoutColour(int pcColour) {
    constexpr int LightGreen = 10;
    return pcColour >= 8 && pcColour != LightGreen ? A_BOLD : A_NORMAL;
}

}  // namespace

TerminalPalette::TerminalPalette() {
    if (noColourAsked() || !has_colors() || start_color() == ERR) return;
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

short TerminalPalette::pairFor(int colour, int background, int colours) const {
    // Pair 1 + colour + colours * background: those on black are the ones made at the start,
    // the others are made as they are first drawn (a DOS program's attributes).
    int pair = 1 + colour + colours * background;
    if (pair >= COLOR_PAIRS) return static_cast<short>(1 + colour);
    if (made_.size() <= static_cast<std::size_t>(pair))
        made_.resize(static_cast<std::size_t>(pair) + 1);
    if (!made_[static_cast<std::size_t>(pair)]) {
        init_pair(static_cast<short>(pair), ansiOf(colour), ansiOf(background));
        made_[static_cast<std::size_t>(pair)] = true;
    }
    return static_cast<short>(pair);
}

CellLook TerminalPalette::look(std::uint8_t pcColour) const {
    int colour = pcColour & 15;
    // The attribute's high half: the background, its top bit shown as a bright one.
    int background = pcColour >> 4;
    bool bright = colour >= 8;
    switch (depth_) {
        case Depth::Sixteen:
            return CellLook{
                background == 0 ? static_cast<short>(colour + 1) : pairFor(colour, background, 16),
                A_NORMAL};
        case Depth::Eight:
            return CellLook{background == 0 ? static_cast<short>((colour & 7) + 1)
                                            : pairFor(colour & 7, background & 7, 8),
                            bright ? A_BOLD : A_NORMAL};
        case Depth::None:
            break;
    }
    return CellLook{0, attributesWithoutColour(colour)};
}

}  // namespace quorvex::terminal
