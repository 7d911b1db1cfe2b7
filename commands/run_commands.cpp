#include "commands/run_commands.h"

#include <array>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "core/shell.h"
#include "machine/failure.h"

namespace quorvex {

namespace {
constexpr int PromptRow = 10, RenamePromptColumn = 10, RenameRefusalColumn = 25, RunLineColumn = 20;
const char* const AllFiles = "*.*";
const char* const RunParametersPrompt = " Enter any Parameters or just Press Return ";
constexpr std::array<std::string_view, 3> RunnableExtensions = {"EXE", "COM", "BAT"};

// The last three characters of a name; the whole name when it is shorter.
std::string_view extensionText(std::string_view name) {
    // No dot is looked for: "EDIT.COM" gives "COM", and "A.C" comes back whole. The view points
    // into the name, which must outlive it.
    return name.size() <= 3 ? name : name.substr(name.size() - 3);
}

// Compared as they stand: a lower-case "exe" is not a program name.
bool runnable(std::string_view extension) {
    for (std::string_view known : RunnableExtensions)
        if (extension == known) return true;
    return false;
}

State refuseRun(Shell& shell, const char* message, Ending ending) {
    shell.console.bell();
    shell.screen.printText(message, ending);
    return State::ClickPrompt;
}
}  // namespace

State runRename(Shell& shell) {
    ShellState& state = shell.state;
    TextScreen& screen = shell.screen;
    screen.moveCursor(PromptRow, RenamePromptColumn);
    const std::string& name = state.selection[1];
    if (state.selection.count != 1 || name == AllFiles) {
        shell.console.bell();
        screen.setColour(colour::LightMagenta);
        screen.tabTo(RenameRefusalColumn);
        screen.printText("Select 1 file only to RENAME !", Ending::Stay);
        return State::ClickPrompt;
    }
    screen.printText("Enter NEW NAME for file " + name, Ending::Stay);
    std::string newName = shell.console.lineInputText("", QuestionMark::With);
    try {
        shell.machine.dos().rename(name, newName);
    } catch (const Failure& failure) {
        // Every rename whose access is refused (a name outside the drive, through a link)
        // fails as one whose new name is in use.
        if (failure.code() == FailureCode::PathFileAccessError)
            throw Failure(FailureCode::FileAlreadyExists);
        throw;
    }
    return State::ClickPrompt;
}

namespace commands {

// Only the first tagged name is run, even when several are tagged.
State runProgram(Shell& shell) {
    ShellState& state = shell.state;
    TextScreen& screen = shell.screen;
    screen.selectScreen(Configuration::Text80x25);
    screen.setColour(colour::White);
    screen.moveCursor(PromptRow, 1);
    const std::string& name = state.selection[1];
    std::string_view extension = extensionText(name);
    // This comes before the extension test, where "*.*" would be its own extension and bring the
    // wrong message.
    if (state.allTagged) return refuseRun(shell, "Select 1 file only to RUN !", Ending::Stay);
    if (!runnable(extension))
        return refuseRun(shell, "Only .EXE or .COM or .BAT files can be run !", Ending::EndLine);
    // CALL runs a batch file and comes back to the line that started it: "GO.BAT" becomes "CALL
    // GO.BAT", while "GO.EXE" stands alone.
    state.commandLine = extension == "BAT" ? "CALL " + name : name;
    screen.setColour(colour::Yellow);
    screen.tabTo(RunLineColumn);
    screen.printText(state.currentDir + "      " + state.commandLine, Ending::EndLine);
    screen.printText("", Ending::EndLine);
    std::string parameters = shell.console.lineInputText(RunParametersPrompt, QuestionMark::With);
    // One blank between them, so that a parameter is never joined to the program's name.
    if (!parameters.empty()) state.commandLine += " " + parameters;
    // A program that failed, or could not be started, leaves its words on the screen until a
    // click.
    if (shell.commandShell.run(state.commandLine) != 0) return State::ClickPrompt;
    return State::RestoreScreen;
}

}  // namespace commands

State runList(Shell& shell) {
    ShellState& state = shell.state;
    shell.screen.selectScreen(Configuration::Text80x25);
    for (int index = 1; index <= state.selection.count; ++index) {
        // startDir is joined without a separator, so it must end in a backslash: "C:\Q\" gives
        // "C:\Q\LIST A.TXT".
        state.commandLine = state.startDir + "LIST " + state.selection[index];
        shell.commandShell.run(state.commandLine);
    }
    return State::RestoreScreen;
}

State runEdit(Shell& shell) {
    ShellState& state = shell.state;
    // Refused before the screen is switched, so the message appears on the screen the user is
    // looking at.
    if (state.selection[1] == AllFiles) {
        shell.screen.setColour(colour::LightMagenta);
        shell.screen.printText("SELECT FILES INDIVIDUALY!", Ending::EndLine);
        return State::ClickPrompt;
    }
    shell.screen.selectScreen(Configuration::Text80x25);
    for (int index = 1; index <= state.selection.count; ++index) {
        state.commandLine = "EDIT " + state.selection[index];
        shell.commandShell.run(state.commandLine);
    }
    return State::RestoreScreen;
}

}  // namespace quorvex
