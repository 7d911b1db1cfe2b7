#include "listing/name_scan.h"

#include <optional>
#include <string>

#include "console/colours.h"
#include "core/shell.h"

namespace quorvex {

namespace {
constexpr int Blank = 32;
constexpr int LastNameColumn = 77;
using enum ListingStatus;

enum class ScanState { Going, Stopped };

// Reads the rows of names into the list. The previous code carries over from one row's end to
// the next row's start, so a name that reaches column 77 runs on into the next row's first.
void readNames(Shell& shell, int firstRow) {
    EntryList& entries = shell.state.entries;
    ScanState scan = ScanState::Going;
    int previous = 0;
    for (int row = firstRow; scan == ScanState::Going; ++row) {
        for (int column = 1; column <= LastNameColumn; ++column) {
            int code = shell.screen.readCell(row, column);
            if (previous == Blank && code != Blank) ++entries.count;
            bool full = entries.count > EntryList::MostEntries;
            if (full) scan = ScanState::Stopped;
            if (code != Blank) entries.append(entries.count, static_cast<char>(code));
            previous = code;
            if (full) break;
        }
        if (shell.screen.readCell(row + 1, 1) == Blank) scan = ScanState::Stopped;
    }
}

void askForFilter(Shell& shell) {
    shell.console.bell();
    shell.screen.setColour(colour::Yellow);
    shell.state.listingStatus = TooMany;
    std::optional<std::string> filter =
        shell.console.lineInputText(TooManyPrompt, QuestionMark::Without, Back::EndsInput);
    // Back leaves the listing for the drive screen (in the chooser, by way of Quit).
    if (!filter) throw Jump{shell.state.targetMode ? State::Quit : State::DriveSelect};
    shell.state.listingFilter = *filter;
}
}  // namespace

void askForFilterUnread(Shell& shell) {
    EntryList& entries = shell.state.entries;
    entries.clear();
    entries.count = EntryList::MostEntries + 1;
    shell.screen.printText("", Ending::EndLine);
    askForFilter(shell);
}

void scanNames(Shell& shell, int headerRow) {
    EntryList& entries = shell.state.entries;
    entries.clear();
    entries.count = 1;
    // The too-many prompt stands on the row below the listing.
    shell.screen.printText("", Ending::EndLine);
    readNames(shell, headerRow + 2);
    if (entries[1] == "File") {
        entries.markNothingFound();
        shell.state.listingStatus = NothingFound;
        return;
    }
    if (entries.count > EntryList::MostEntries) {
        askForFilter(shell);
        return;
    }
    entries.finishEntries();
    shell.state.listingStatus = NamesRead;
}

}  // namespace quorvex
