#include "listing/capture.h"

#include "core/shell.h"
#include "listing/listing_header.h"
#include "listing/name_scan.h"

namespace quorvex {

namespace {
using listing_status::FilteredListing;
using listing_status::PlainListing;

void runListing(Shell& shell) {
    if (shell.state.listingStatus == FilteredListing)
        shell.commandShell.run("DIR /w  " + shell.state.listingFilter);
    if (shell.state.listingStatus == PlainListing) shell.commandShell.run("DIR /w");
}
}  // namespace

void captureDirectory(Shell& shell) {
    auto scope = shell.region(location::Shared);
    ShellState& state = shell.state;
    shell.screen.selectScreen(Configuration::Grid80x60);
    shell.screen.clearScreen();
    state.currentDir.clear();
    runListing(shell);
    int headerRow = listingHeaderRow(shell.screen);
    state.currentDir = readListingDirectory(shell.screen, headerRow);
    if (state.startDirMode) {
        state.startDir = state.currentDir;
        return;
    }
    scanNames(shell, headerRow);
}

}  // namespace quorvex
