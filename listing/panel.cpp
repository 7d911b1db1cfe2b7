#include "listing/panel.h"

#include <string>
#include <string_view>

#include "console/colours.h"
#include "core/shell.h"

namespace quorvex {

namespace {
constexpr int CellsPerRow = 6;
constexpr int CellPitch = 13;
constexpr int HeaderColumn = 20;
constexpr int FirstEntryRow = 3;
constexpr std::size_t RowWidth = 80;
constexpr std::string_view CountText = "FILES/DIRECTORIES.";
using enum ListingStatus;
constexpr int HeaderColour = colour::Yellow, DirectoryColour = colour::LightMagenta,
              FileColour = colour::LightGreen, TaggedColour = colour::Tagged;

int entryColour(const std::string& entry, bool tagAllMode) {
    if (isDirectoryEntry(entry)) return DirectoryColour;
    return tagAllMode ? TaggedColour : FileColour;
}

void drawHeader(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.setColour(HeaderColour);
    const std::string& directory = shell.state.currentDir;
    bool counted = shell.state.listingStatus != NothingFound;
    std::size_t countWidth = std::to_string(shell.state.entries.count).size() + 2;
    std::size_t width = directory.size() + (counted ? countWidth + CountText.size() : 0);
    // A directory too long for the line from column 20 starts at column 1 instead.
    if (width <= RowWidth - static_cast<std::size_t>(HeaderColumn - 1)) {
        screen.moveCursor(1, 2);
        screen.tabTo(HeaderColumn);
    } else {
        screen.moveCursor(1, 1);
    }
    screen.printText(directory, Ending::Stay);
    if (counted) {
        screen.printNumber(shell.state.entries.count, Ending::Stay);
        screen.printText(CountText, Ending::EndLine);
    } else {
        screen.printText("", Ending::EndLine);
    }
    // A long directory runs on into row 2; the entries start on row 3 all the same.
    screen.moveCursor(FirstEntryRow, 1);
}

// All six cells are drawn; slots past the last entry are empty and draw nothing.
void drawEntryRow(Shell& shell, int firstEntry) {
    TextScreen& screen = shell.screen;
    for (int cell = 1; cell <= CellsPerRow; ++cell) {
        const std::string& entry = shell.state.entries[firstEntry + cell - 1];
        int row = screen.cursorRow();
        screen.setColour(entryColour(entry, shell.state.tagAllMode));
        screen.moveCursor(row, 2 + CellPitch * (cell - 1));
        screen.printText(entry, Ending::Stay);
    }
    screen.printText("", Ending::EndLine);
}
}  // namespace

void drawPanel(Shell& shell) {
    auto scope = shell.region(location::Shared);
    shell.screen.clearScreen();
    drawHeader(shell);
    for (int first = 1; first <= shell.state.entries.count; first += CellsPerRow)
        drawEntryRow(shell, first);
}

// The edges are exclusive: the gap column between two cells belongs to neither.
EntryHit hitEntry(int row, int column) {
    EntryHit hit;
    for (int cell = 1; cell <= CellsPerRow; ++cell) {
        int edge = 1 + CellPitch * (cell - 1);
        if (column > edge && column < edge + CellPitch) {
            hit.slot = cell;
            hit.startColumn = edge + 1;
        }
    }
    hit.index = (row - FirstEntryRow) * CellsPerRow + hit.slot;
    return hit;
}

}  // namespace quorvex
