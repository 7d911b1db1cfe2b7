#pragma once
// The sixteen PC colours, on black or on the background of a cell's attribute, as curses
// colour pairs and attributes.
#include <curses.h>

#include <cstdint>
#include <vector>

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
    short pairFor(int colour, int background, int colours) const;
    Depth depth_ = Depth::None;       // how many colours the terminal can show
    mutable std::vector<bool> made_;  // the pairs with a background made so far
};

}  // namespace quorvex::terminal
