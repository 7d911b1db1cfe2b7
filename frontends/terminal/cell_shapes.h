#pragma once
// What the terminal is sent for each code page 437 code: the character itself where the
// terminal's character set has it; else, for box lines and a few signs, the VT100 line-drawing
// set (terminfo's acsc) where the terminal offers the shape; else an ASCII stand-in. So a
// terminal is never sent a byte it cannot show.
#include <array>
#include <cstdint>
#include <functional>

#include "frontends/terminal/terminal_charset.h"

namespace quorvex::terminal {

struct CellShape {
    char32_t character = U' ';
    // `character` is a letter of the terminal's alternate character set (the VT100's 'q' is
    // a horizontal line), drawn with A_ALTCHARSET.
    bool alternate = false;
    bool operator==(const CellShape&) const = default;
};

using CellShapes = std::array<CellShape, 256>;

// `offersAlternate(letter)`: whether the terminal's acsc maps that VT100 letter.
CellShapes cellShapesFor(const TerminalCharset& charset,
                         const std::function<bool(char)>& offersAlternate);

}  // namespace quorvex::terminal
