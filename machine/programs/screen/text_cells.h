#pragma once
// How the bytes of a text become cells: tabs to the next tab stop, every other byte its own
// code page 437 shape.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex::programs {

// The column (from 0) where byte `index` of `line` starts.
int displayColumn(std::string_view line, std::size_t index);
// The byte of `line` shown at `column` (from 0); the line's length past its end.
std::size_t indexAtColumn(std::string_view line, int column);
// The whole line as cells: one byte per column, tabs turned into blanks.
std::string expandTabs(std::string_view line);

}  // namespace quorvex::programs
