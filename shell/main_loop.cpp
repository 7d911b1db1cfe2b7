#include "shell/main_loop.h"

#include <string>

#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"
#include "listing/capture.h"
#include "listing/panel.h"
#include "screens/click_keys.h"
#include "screens/navigation.h"
#include "shell/command_bar.h"
#include "shell/dispatch.h"

namespace quorvex {

namespace {
using enum ListingStatus;
constexpr int TaggedColour = colour::Tagged;
constexpr int TagWarningFrom = 100;
const char* const TagWarning = "* MAXIMUM OF 100 FILES SELECTED. PICK AN OPTION BELOW *";

// Why the click loop ended.
enum class LoopOutcome { Back, CommandBar, DirectoryTagged, TagAllCancelled };

void dropSelection(ShellState& state) {
    state.tagAllMode = false;
    state.selection.drop();
    state.allTagged = false;
}

// A cell past the last entry, or the nothing-found message, holds nothing to tag.
bool holdsEntry(const ShellState& state, const EntryHit& hit) {
    if (state.listingStatus == NothingFound) return false;
    return hit.slot != 0 && hit.index >= 1 && hit.index <= state.entries.count;
}

void warnOfTagLimit(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.setColour(TaggedColour);
    screen.blankRow(1);
    screen.moveCursor(1, 15);
    screen.printText(TagWarning, Ending::Stay);
    shell.console.playTone(100, 10);
}

// Gives true when the tagged entry is a directory.
bool tagEntry(Shell& shell, int row, const EntryHit& hit) {
    ShellState& state = shell.state;
    const std::string& entry = state.entries[hit.index];
    shell.screen.setColour(TaggedColour);
    shell.screen.moveCursor(row, hit.startColumn);
    shell.screen.printText(entry, Ending::Stay);
    state.selection.add(entry);
    if (state.selection.count >= TagWarningFrom) warnOfTagLimit(shell);
    return isDirectoryEntry(entry);
}

LoopOutcome runClickLoop(Shell& shell) {
    ShellState& state = shell.state;
    for (;;) {
        ClickEvent click = waitClick(shell, panelExtras(shell, BelowPanel::CommandBar));
        if (click.button == pc::button::Right) return LoopOutcome::Back;
        if (click.row <= 2) continue;
        if (onCommandBar(state, click.row)) {
            int number = commandAt(state, click.row, click.column);
            if (number == 0) continue;
            state.commandNumber = number;
            return LoopOutcome::CommandBar;
        }
        if (state.tagAllMode) return LoopOutcome::TagAllCancelled;
        EntryHit hit = hitEntry(click.row, click.column);
        if (!holdsEntry(state, hit)) continue;
        if (tagEntry(shell, click.row, hit)) return LoopOutcome::DirectoryTagged;
    }
}
}  // namespace

State rescan(Shell& shell) {
    auto scope = shell.region(location::Flow);
    ShellState& state = shell.state;
    dropSelection(state);
    state.listingStatus = PlainListing;
    captureDirectory(shell);
    // The too-many prompt has set a filter: list with it, and ask again while too many.
    while (state.listingStatus == TooMany) captureDirectory(shell);
    return State::Redraw;
}

State redraw(Shell& shell) {
    auto scope = shell.region(location::Flow);
    ShellState& state = shell.state;
    drawPanel(shell);
    state.actionRow = shell.screen.cursorRow() + 1;
    drawCommandBar(shell);
    // The same entries drawn again (tags shown or dropped) are the screen they were: a click
    // made on it meanwhile still counts.
    if (state.panelScreen != 0)
        shell.screen.resumeScreen(state.panelScreen);
    else
        state.panelScreen = shell.screen.screenShown();
    switch (runClickLoop(shell)) {
        case LoopOutcome::Back:
            // The selection is dropped by the Rescan after the next drive pick.
            return State::DriveSelect;
        case LoopOutcome::DirectoryTagged:
            navigateTo(shell);
            return State::Rescan;
        case LoopOutcome::TagAllCancelled:
            state.tagAllMode = false;
            state.selection.drop();
            return State::Redraw;
        case LoopOutcome::CommandBar:
            break;
    }
    return startCommand(shell);
}

State restoreScreen(Shell& shell) {
    auto scope = shell.region(location::RestoreScreen);
    shell.state.programScreen = LeftScreen{shell.screen.configuration(), shell.screen.save()};
    shell.screen.selectScreen(Configuration::Grid80x60);
    return State::Rescan;
}

}  // namespace quorvex
