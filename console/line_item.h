#pragma once
// Reading the one item of a typed line: leading blanks and tabs skipped; a quoted item runs to
// the next double quote, any other to the first comma, trailing blanks removed. Only blanks may
// follow the item; anything else means the line is refused ("Redo from start").
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

// The item, or nothing when the line must be typed again.
std::optional<std::string> readTextItem(std::string_view line);
// The item as a decimal number (an empty item is 0), or nothing when it is not one.
std::optional<double> readNumberItem(std::string_view line);

}  // namespace quorvex
