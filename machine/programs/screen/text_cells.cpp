/*
 * Translates between the bytes of a line and its screen columns by walking from the line's start,
 * since a tab's width depends on the column it begins in.
 */
#include "machine/programs/screen/text_cells.h"

#include "machine/programs/screen/full_screen.h"

namespace quorvex::programs {

namespace {
int widthAt(char byte, int column) {
    // A tab beginning on a tab stop fills a whole TabWidth, and one beginning just before a stop
    // fills a single cell.
    return byte == '\t' ? TabWidth - column % TabWidth : 1;
}
}  // namespace

int displayColumn(std::string_view line, std::size_t index) {
    int column = 0;
    for (std::size_t at = 0; at < index && at < line.size(); ++at)
        column += widthAt(line[at], column);
    return column;
}

std::size_t indexAtColumn(std::string_view line, int column) {
    int at = 0;
    for (std::size_t index = 0; index < line.size(); ++index) {
        int width = widthAt(line[index], at);
        // Columns inside a tab's blanks give the index of the tab itself.
        if (column < at + width) return index;
        at += width;
    }
    return line.size();
}

std::string expandTabs(std::string_view line) {
    std::string cells;
    cells.reserve(line.size());
    for (char byte : line) {
        if (byte == '\t') {
            // With one byte per column, the size of cells is the current column.
            cells.append(static_cast<std::size_t>(TabWidth - cells.size() % TabWidth), ' ');
        } else {
            cells += byte;
        }
    }
    return cells;
}

}  // namespace quorvex::programs
