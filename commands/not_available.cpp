/*
 * Prints the button text of the current command with a notice; state.commandNumber must be 1 to 20
 * for the lookup.
 */
#include "commands/not_available.h"

#include <string>

#include "commands/command_table.h"
#include "core/shell.h"

namespace quorvex {

State runNotAvailable(Shell& shell) {
    const Command& command = commandFor(shell.state.commandNumber);
    shell.screen.printText(std::string(command.button) + " is not available yet.", Ending::EndLine);
    return State::ClickPrompt;
}

}  // namespace quorvex
