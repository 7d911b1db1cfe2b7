#include "machine/interpreter/pager.h"

namespace quorvex::interpreter {

bool PageCounter::pauseBefore(std::size_t length) {
    // A line as long as the screen is wide wraps, so its line end takes a second row.
    int rows = static_cast<int>(length / static_cast<std::size_t>(columns_)) + 1;
    bool pause = rowsOnPage_ > 0 && rowsOnPage_ + rows > rowsPerPage_;
    if (pause) rowsOnPage_ = 0;
    rowsOnPage_ += rows;
    return pause;
}

}  // namespace quorvex::interpreter
