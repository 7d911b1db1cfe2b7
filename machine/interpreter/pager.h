#pragma once
// DIR /P: counts the screen rows written and says when a screenful calls for a pause.
#include <cstddef>

namespace quorvex::interpreter {

class PageCounter {
  public:
    PageCounter(int screenRows, int screenColumns)
        : rowsPerPage_(screenRows - 1), columns_(screenColumns) {}
    // Call before writing a line of `length` characters (without its line end): true when
    // the pause must come first. The line is then counted on the new page.
    bool pauseBefore(std::size_t length);

  private:
    int rowsPerPage_;     // rows a page may fill; the last screen row is kept for the prompt
    int columns_;         // a line as long as this wraps onto one more row
    int rowsOnPage_ = 0;  // rows written since the last pause
};

}  // namespace quorvex::interpreter
