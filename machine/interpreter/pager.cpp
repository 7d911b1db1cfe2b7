#include "machine/interpreter/pager.h"

namespace quorvex::interpreter {

bool PageCounter::pauseBefore(std::size_t length) {
    // A line of exactly 80 characters wraps, so its line end takes a second row.
    int rows = static_cast<int>(length / 80) + 1;
    bool pause = rowsOnPage_ > 0 && rowsOnPage_ + rows > rowsPerPage_;
    if (pause) rowsOnPage_ = 0;
    rowsOnPage_ += rows;
    return pause;
}

}  // namespace quorvex::interpreter
