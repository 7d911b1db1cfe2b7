#pragma once
// The line on the last row of the 80x60 screen while a panel waits for a click: what the entry
// under the pointer is on the host (its DOS path, long name, size and date), so names the
// 8.3 form makes alike can be told apart. Blank over no entry.
#include <string>

namespace quorvex {
struct Shell;

inline constexpr int PointerLineRow = 60;

// The line for the entry in EntryList slot `index` of the directory listed.
std::string describeEntry(Shell& shell, int index);
// Draws the line for the cell (row, column) of a click there; nothing outside 80x60.
void showPointerLine(Shell& shell, int row, int column);

}  // namespace quorvex
