#pragma once
// The sixteen PC colours on black as curses colour pairs and attributes.
#include <curses.h>

#include <cstdint>

namespace quorvex::terminal {

struct CellLook {
    short pair = 0;                // curses colour pair
    attr_t attributes = A_NORMAL;  // A_BOLD for the bright eight on small palettes and none
};

class TerminalPalette {
  public:
    // Sets up the pairs for the terminal curses runs on now; none when NO_COLOR is set.
    TerminalPalette();
    CellLook look(std::uint8_t pcColour) const;

  private:
    enum class Depth { None, Eight, Sixteen };
    Depth depth_ = Depth::None;  // how many colours the terminal can show
};

}  // namespace quorvex::terminal
