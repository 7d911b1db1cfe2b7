#include "screens/target_select.h"

#include <string>

#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"
#include "listing/capture.h"
#include "listing/panel.h"
#include "screens/click_keys.h"
#include "screens/drive_select.h"
#include "screens/navigation.h"

namespace quorvex {

namespace {
using enum ChooserResult;
constexpr int ExecuteColour = colour::LightCyan, FromColour = colour::White;
const char* const DirectoriesOnly = " *.";
const char* const ExecuteText = " LEFT CLICK HERE TO EXECUTE FILES ";

void listTargets(Shell& shell) {
    ShellState& state = shell.state;
    state.listingStatus = ListingStatus::FilteredListing;
    state.listingFilter = DirectoriesOnly;
    captureDirectory(shell);
    while (state.listingStatus == ListingStatus::TooMany) captureDirectory(shell);
    drawPanel(shell);
    state.targetDir = state.currentDir;
    state.actionRow = shell.screen.cursorRow() + 1;
}

void drawExecuteLine(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.setColour(ExecuteColour);
    screen.moveCursor(shell.state.actionRow, 1);
    screen.printText(std::string(23, '*') + ExecuteText + std::string(23, '*'), Ending::EndLine);
}

// Two empty zones put the cursor past column 25, so the tab goes on to the next row.
void drawFromLine(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.setColour(FromColour);
    screen.printText("", Ending::NextZone);
    screen.printText("", Ending::NextZone);
    screen.tabTo(25);
    screen.printText("From ", Ending::Stay);
    screen.printText(shell.state.sourceDir, Ending::Stay);
    screen.printText(" to ", Ending::Stay);
    screen.printText(shell.state.currentDir, Ending::EndLine);
    screen.printText("", Ending::EndLine);
}

bool holdsDirectory(const ShellState& state, const EntryHit& hit) {
    if (hit.slot == 0 || hit.index < 1 || hit.index > state.entries.count) return false;
    return isDirectoryEntry(state.entries[hit.index]);
}

ChooserResult waitForChoice(Shell& shell) {
    ShellState& state = shell.state;
    for (;;) {
        ClickEvent click = waitClick(shell, panelExtras(shell, BelowPanel::ExecuteLine));
        if (click.button == pc::button::Right) return Cancelled;
        if (click.row < 3) continue;
        if (click.row == state.actionRow) return Confirmed;
        EntryHit hit = hitEntry(click.row, click.column);
        if (!holdsDirectory(state, hit)) continue;
        state.lastHit = hit;
        return Navigate;
    }
}

void confirm(Shell& shell) {
    ShellState& state = shell.state;
    state.targetMode = false;
    state.targetDrive = state.targetDir.substr(0, 2);
    shell.screen.setColour(FromColour);
    shell.screen.clearScreen();
    shell.screen.moveCursor(10, 1);
}
}  // namespace

ChooserResult targetSelect(Shell& shell) {
    auto scope = shell.region(location::Shared);
    ShellState& state = shell.state;
    shell.screen.clearScreen();
    state.targetMode = true;
    state.sourceDir = state.currentDir;
    std::string driveText = selectDrive(shell);
    shell.commandShell.run(driveText);
    shell.machine.dos().changeDirectory("\\");
    for (;;) {
        listTargets(shell);
        drawExecuteLine(shell);
        drawFromLine(shell);
        state.chooserResult = Waiting;
        state.chooserResult = waitForChoice(shell);
        if (state.chooserResult == Cancelled) return Cancelled;
        if (state.chooserResult == Confirmed) break;
        navigateTo(shell);
    }
    confirm(shell);
    return Confirmed;
}

}  // namespace quorvex
