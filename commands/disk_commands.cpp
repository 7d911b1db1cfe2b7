/*
 * Builds interpreter command lines from fixed text and typed answers and runs them through the
 * command shell; only making a directory and changing to the root go straight to the DOS service.
 * Commands whose output has to be read end in ClickPrompt, the others in RestoreScreen. The
 * command shell refuses a line over 124 characters with a Failure, which limits how long a typed
 * answer may be.
 */
#include "commands/disk_commands.h"

#include <string>

#include "console/colours.h"
#include "core/shell.h"
#include "input/prompts.h"

namespace quorvex {

namespace {
constexpr int DelDirRow = 15, DelDirPromptColumn = 10, NewDirRow = 15, NewDirColumn = 15;
constexpr int FormatRow = 10, FormatColumn = 5, FilesListRow = 9, FilesListColumn = 10,
              FileNameColumn = 20;

// The FORMAT line for an answer to the capacity question; 1, 3 and any other answer need no
// size switch.
std::string formatLine(const std::string& drive, double capacity) {
    // For drive "A:", the answer 2 gives "FORMAT A:/F:720 /U", 4 gives "FORMAT A:/4 /U", and 1, 3
    // or 2.5 give "FORMAT A:/U". Small whole numbers are exact as doubles, so plain equality is
    // enough.
    if (capacity == 2) return "FORMAT " + drive + "/F:720 /U";
    if (capacity == 4) return "FORMAT " + drive + "/4 /U";
    return "FORMAT " + drive + "/U";
}
}  // namespace

State runDelDir(Shell& shell) {
    ShellState& state = shell.state;
    TextScreen& screen = shell.screen;
    screen.moveCursor(DelDirRow, 1);
    // Lists directories only, in wide form and by name, so that the user can choose from what is
    // on the screen.
    shell.commandShell.run("DIR/W /A:D /O:N");
    screen.printText("", Ending::EndLine);
    screen.tabTo(DelDirPromptColumn);
    std::string directory = shell.console.lineInputText(
        "ENTER DIRECTORY ABOVE TO BE ERASED INCLUDING FILES ", QuestionMark::With);
    // Without /Y, DELTREE asks for its own confirmation before it deletes.
    state.commandLine = "DELTREE " + directory;
    shell.commandShell.run(state.commandLine);
    return State::RestoreScreen;
}

State runNewDir(Shell& shell) {
    shell.screen.moveCursor(NewDirRow, NewDirColumn);
    std::string directory = shell.console.lineInputText(
        "ENTER TITLE OF NEW DIRECTORY OF ABOVE REQUIRED ", QuestionMark::With);
    shell.machine.dos().makeDirectory(directory);
    return State::RestoreScreen;
}

State runShell(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.selectScreen(Configuration::Grid80x43);
    screen.setColour(colour::LightMagenta);
    screen.printText(" ** Enter EXIT to return ** ", Ending::EndLine);
    screen.setColour(colour::LightGrey);
    // An empty line gives the interpreter an empty tail, so it stays at its prompt and run returns
    // only after EXIT.
    shell.commandShell.run("");
    return State::RestoreScreen;
}

State runSearch(Shell& shell) {
    // DIR /s searches downward from the current directory, so starting at the root covers the
    // whole drive.
    shell.machine.dos().changeDirectory("\\");
    std::string pattern =
        shell.console.lineInputText("ENTER FILE/S TO BE FOUND ", QuestionMark::With);
    shell.state.commandLine = "DIR /s /p " + pattern;
    shell.commandShell.run(shell.state.commandLine);
    return State::ClickPrompt;
}

State runFormat(Shell& shell) {
    ShellState& state = shell.state;
    shell.screen.moveCursor(FormatRow, FormatColumn);
    std::string drive = shell.console.lineInputText(
        "ENTER DRIVE TO BE FORMATED (BEWARE OF ENTERIING HARD DRIVE) ", QuestionMark::With);
    // A bare letter gains its colon, "A" to "A:"; a longer answer is used as typed.
    if (drive.size() == 1) drive += ":";
    double capacity = shell.console.lineInputNumber(
        "ENTER:- 1 = 1.4 MB.   2 = 720 K.   3 = 1.2 M.   4 = 360 K.", QuestionMark::With);
    state.commandLine = formatLine(drive, capacity);
    shell.commandShell.run(state.commandLine);
    return State::RestoreScreen;
}

State runChkdsk(Shell& shell) {
    shell.screen.clearScreen();
    shell.commandShell.run("CHKDSK");
    return State::ClickPrompt;
}

State runFilesList(Shell& shell) {
    ShellState& state = shell.state;
    TextScreen& screen = shell.screen;
    screen.moveCursor(FilesListRow, FilesListColumn);
    screen.printText("Do you want to Save the list of long filenames Y/N? ", Ending::EndLine);
    screen.printText("", Ending::NextZone);
    screen.printText("", Ending::NextZone);
    std::string answer = keyPrompt(shell);
    if (answer == "Y" || answer == "y") {
        screen.printText("", Ending::NextZone);
        screen.printText("", Ending::NextZone);
        screen.tabTo(FileNameColumn);
        std::string file =
            shell.console.lineInputText("Enter DRIVE\\DIR\\FILENAME for list ", QuestionMark::With);
        // The interpreter performs the redirection and replaces an existing file. The fixed part
        // takes 14 of the 124 characters, leaving 110 for the name.
        state.commandLine = "DIR /o:n /b > " + file;
        // A list that could not be written leaves its message on the screen until a click.
        if (shell.commandShell.run(state.commandLine) != 0) return State::ClickPrompt;
        return State::RestoreScreen;
    }
    screen.clearScreen();
    shell.commandShell.run("DIR /p /o:n /b");
    return State::ClickPrompt;
}

}  // namespace quorvex
