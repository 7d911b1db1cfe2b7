#include "listing/capture.h"

#include "core/shell.h"
#include "listing/listing_header.h"
#include "listing/name_scan.h"

namespace quorvex {

namespace {
void runListing(Shell& shell) {
    switch (shell.state.listingStatus) {
        // After TooMany the filter typed at that prompt is used, so "*.EXE" runs "DIR /w  *.EXE".
        case ListingStatus::FilteredListing:
        case ListingStatus::TooMany:
            shell.commandShell.run("DIR /w  " + shell.state.listingFilter);
            break;
        case ListingStatus::PlainListing:
            shell.commandShell.run("DIR /w");
            break;
        case ListingStatus::NamesRead:
        case ListingStatus::NothingFound:
            break;
    }
}
}  // namespace

void captureDirectory(Shell& shell) {
    auto scope = shell.region(location::Shared);
    ShellState& state = shell.state;
    shell.screen.selectScreen(Configuration::Grid80x60);
    shell.screen.clearScreen();
    state.currentDir.clear();
    state.panelScreen = 0;  // the entries drawn last are about to go
    runListing(shell);
    // A listing that scrolled has lost its header, and holds more names than a panel can.
    bool headerLost = shell.screen.rowsScrolledAway() > 0;
    int headerRow = listingHeaderRow(shell.screen);
    if (!headerLost) state.currentDir = readListingDirectory(shell.screen, headerRow);
    if (state.startDirMode) {
        state.startDir = state.currentDir;
        return;
    }
    if (headerLost) {
        askForFilterUnread(shell);
        return;
    }
    scanNames(shell, headerRow);
}

}  // namespace quorvex
