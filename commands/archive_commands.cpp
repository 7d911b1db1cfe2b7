/*
 * Draws a five-button sub-bar, waits for a click on it and runs PKZIP or PKUNZIP for the selected
 * names. One function walks the names and hands each to a dispatcher, which picks the routine for
 * the action. An empty result lets the walk go on to the next name, while a returned state ends
 * the command there. The routines share the shell's state: the chosen directory is read back from
 * currentDir, and each command line is built in commandLine before it runs.
 */
#include "commands/archive_commands.h"

#include <string>
#include <vector>

#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"
#include "input/prompts.h"
#include "machine/failure.h"
#include "screens/target_select.h"

namespace quorvex {

namespace {

// ButtonWidth must match the labels in SubBar, nine characters each, or clicks map to the wrong
// button.
constexpr int SubBarRow = 12, SubBarColumn = 18, ButtonWidth = 9, ButtonCount = 5;
constexpr int NameColumn = 30, LineColumn = 15, ZipNameColumn = 25, SubDirectoriesColumn = 20;
const char* const SubBar = "[--ZIP--][-UNZIP-][DISPLAY][-VERIFY][-CANCEL]";
const char* const ZipRefusal = "Select files individually to be Zipped, or TAG ALL.";

// The sub-bar's button under a click: 1-4 an action, 5 CANCEL, nothing elsewhere.
std::optional<int> subBarButton(const ClickEvent& click) {
    int last = SubBarColumn + ButtonWidth * ButtonCount - 1;
    if (click.row != SubBarRow || click.column < SubBarColumn || click.column > last)
        return std::nullopt;
    // Integer division counts whole buttons from the left edge: column 26 gives 8 / 9 + 1 = 1,
    // column 27 gives 9 / 9 + 1 = 2.
    return (click.column - SubBarColumn) / ButtonWidth + 1;
}

ChooserResult chooseTarget(Shell& shell) {
    return targetSelect(shell);
}

std::string withBackslash(const std::string& directory) {
    return !directory.empty() && directory.back() == '\\' ? directory : directory + "\\";
}

// Prints the line at column 15 and ends it.
void printLine(Shell& shell, const std::string& line) {
    shell.screen.tabTo(LineColumn);
    shell.screen.printText(line, Ending::EndLine);
}

// DISPLAY and VERIFY act where the archive lies: the name goes as it stands.
void runInPlace(Shell& shell, const char* options, int index) {
    // The options are joined straight to the name, so they must end in a space.
    ShellState& state = shell.state;
    state.commandLine = state.startDir + "PKUNZIP " + options + state.selection[index];
    shell.commandShell.run(state.commandLine);
    printLine(shell, state.commandLine);
}

}  // namespace

State runArchive(Shell& shell) {
    ShellState& state = shell.state;
    TextScreen& screen = shell.screen;
    int button = 0;
    // A click off the buttons draws the bar again and waits anew; only a button or the right mouse
    // button leaves the loop.
    for (;;) {
        screen.moveCursor(SubBarRow, SubBarColumn);
        screen.setColour(colour::LightCyan);
        screen.printText(SubBar, Ending::EndLine);
        screen.setColour(colour::LightGreen);
        ClickEvent click = waitClick(shell);
        if (click.button == pc::button::Right) return State::DriveSelect;
        if (std::optional<int> hit = subBarButton(click)) {
            button = *hit;
            break;
        }
    }
    // CANCEL must leave before the cast, because ArchiveAction has no value 5.
    if (button == ButtonCount) return State::Rescan;
    auto action = static_cast<ArchiveAction>(button);
    // Copied before the walk because UNZIP reads its destination from currentDir once the chooser
    // has run, yet still needs the directory the archives lie in.
    const std::string archiveDir = state.currentDir;
    if (state.allTagged && action != ArchiveAction::Zip) {
        // TargetSelect captures other listings into the EntryList while the walk goes on.
        std::vector<std::string> walkList;
        for (int slot = 1; slot <= state.entries.count; ++slot)
            walkList.push_back(state.entries[slot]);
        for (int index = 1; index <= static_cast<int>(walkList.size()); ++index) {
            // The selection slot follows the listing position, so with a directory second, the
            // third entry still goes into slot 3.
            state.selection.at(index) = walkList[static_cast<std::size_t>(index - 1)];
            if (isDirectoryEntry(state.selection[index])) continue;
            if (auto ending = archiveOneName(shell, action, index, archiveDir)) return *ending;
        }
    } else {
        int count = state.selection.count;
        for (int index = 1; index <= count; ++index)
            if (auto ending = archiveOneName(shell, action, index, archiveDir)) return *ending;
    }
    return State::ClickPrompt;
}

std::optional<State> archiveOneName(Shell& shell, ArchiveAction action, int index,
                                    const std::string& archiveDir) {
    TextScreen& screen = shell.screen;
    screen.printText("", Ending::EndLine);
    screen.tabTo(NameColumn);
    screen.printText(shell.state.selection[index], Ending::EndLine);
    switch (action) {
        case ArchiveAction::Zip:
            return zipSelection(shell);
        case ArchiveAction::Unzip:
            return unzipArchive(shell, index, archiveDir);
        case ArchiveAction::Display:
            runInPlace(shell, "-td ", index);
            return std::nullopt;
        case ArchiveAction::Verify:
            runInPlace(shell, "-vbd ", index);
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<State> zipSelection(Shell& shell) {
    ShellState& state = shell.state;
    TextScreen& screen = shell.screen;
    screen.printText("", Ending::EndLine);
    // Returning a state here also stops the walk, so the refusal appears once and not for each
    // name.
    if (state.selection.count != 1 && !state.allTagged) {
        printLine(shell, ZipRefusal);
        return State::ClickPrompt;
    }
    if (chooseTarget(shell) == ChooserResult::Cancelled) return State::Quit;
    screen.setColour(colour::LightGreen);
    screen.tabTo(ZipNameColumn);
    std::string archiveName =
        shell.console.lineInputText("Enter ZIP filename ", QuestionMark::With);
    screen.tabTo(SubDirectoriesColumn);
    std::string answer = shell.console.lineInputText(
        "Enter Y if Sub Directories are to be included ", QuestionMark::With);
    std::string options = answer == "Y" || answer == "y" ? "-rp " : "";
    // PKZIP takes the names from where they are and writes the archive into the choice.
    shell.commandShell.run(state.sourceDir.substr(0, 2));
    // In DOS, changing the directory of a drive does not make that drive current, so the drive is
    // selected first.
    shell.machine.dos().changeDirectory(state.sourceDir);
    state.currentDir = withBackslash(state.currentDir);
    // With startDir C:\Q\, currentDir D:\OUT\, archive name DOCS and a Y answer, this gives
    // C:\Q\PKZIP -rp D:\OUT\DOCS and then the first name.
    state.commandLine = state.startDir + "PKZIP " + options + state.currentDir + archiveName + " " +
                        state.selection[1];
    printLine(shell, state.commandLine);
    shell.commandShell.run(state.commandLine);
    return std::nullopt;
}

std::optional<State> unzipArchive(Shell& shell, int index, const std::string& archiveDir) {
    ShellState& state = shell.state;
    if (chooseTarget(shell) == ChooserResult::Cancelled) return State::Quit;
    // The full path keeps the archive reachable whatever directory was chosen: A.ZIP in C:\IN
    // becomes C:\IN\A.ZIP.
    state.selection.at(index) = withBackslash(archiveDir) + state.selection[index];
    state.commandLine =
        state.startDir + "PKUNZIP -d " + state.selection[index] + " " + state.currentDir;
    printLine(shell, state.commandLine);
    shell.commandShell.run(state.commandLine);
    keyPrompt(shell);
    return std::nullopt;
}

}  // namespace quorvex
