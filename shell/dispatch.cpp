/*
 * Takes a command number from the bar to the command's handler, whose result is the next state of
 * the flow. A command that needs a selection and has none goes through nothingSelected first,
 * which either sends the user back to the panel or takes a typed pattern as the selection. Both
 * ways into a command end in dispatchCommand, so a handler starts on the same prepared screen.
 */
#include "shell/dispatch.h"

#include <string>

#include "commands/command_table.h"
#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"

namespace quorvex {

namespace {
constexpr int QuestionColour = colour::White, DirectoryColour = colour::Yellow,
              CommandColour = colour::White;
const char* const NothingSelectedClick = "NOTHING SELECTED! Left Click to continue.";
const char* const NothingSelectedQuestion =
    "  *** NOTHING SELECTED!! Enter search parameter, or nothing to reset ";

void blankActionRow(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.setColour(QuestionColour);
    screen.blankRow(shell.state.actionRow);
}

// Gives Rescan after the click form and Redraw after an empty answer; a typed pattern goes
// straight on to the command.
State nothingSelected(Shell& shell, NothingSelected question) {
    ShellState& state = shell.state;
    shell.console.playTone(59, 5);
    blankActionRow(shell);
    if (question == NothingSelected::ClickToGoOn) {
        shell.screen.tabTo(22);
        shell.screen.printText(NothingSelectedClick, Ending::Stay);
        shell.screen.showAnew();  // the second click on the button is no answer to it
        waitClick(shell);
        return State::Rescan;
    }
    std::string answer = shell.console.lineInputText(NothingSelectedQuestion, QuestionMark::With);
    // Slot 1 is written even for an empty answer, but count is still 0 then, so the selection
    // stays empty. An answer such as *.TXT becomes the only selected entry once count is set to 1.
    state.selection.at(1) = answer;
    if (answer.empty()) return State::Redraw;
    state.selection.count = 1;
    return dispatchCommand(shell);
}
}  // namespace

State startCommand(Shell& shell) {
    auto scope = shell.region(location::Flow);
    const Command& command = commandFor(shell.state.commandNumber);
    // Commands marked Proceed run with an empty selection too, so their handlers must cope with a
    // count of 0.
    if (command.nothingSelected != NothingSelected::Proceed && shell.state.selection.count == 0)
        return nothingSelected(shell, command.nothingSelected);
    return dispatchCommand(shell);
}

State dispatchCommand(Shell& shell) {
    const Command& command = commandFor(shell.state.commandNumber);
    {
        // The block ends this region before the command's own is opened below, so the heading is
        // drawn under Flow and the handler runs under the command's location.
        auto scope = shell.region(location::Flow);
        TextScreen& screen = shell.screen;
        screen.clearScreen();
        screen.setColour(DirectoryColour);
        screen.moveCursor(2, 20);
        screen.printText(shell.state.currentDir, Ending::EndLine);
        screen.printText("", Ending::EndLine);
        screen.setColour(CommandColour);
    }
    auto scope = shell.region(command.location);
    return command.handler(shell);
}

}  // namespace quorvex
