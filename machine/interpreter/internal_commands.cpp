/*
 * Holds the table that ties each command name to its handler, and the two lookups made from it.
 * Other names of a command, such as CHDIR for CD, are entries of their own with the same handler.
 */
#include "machine/interpreter/internal_commands.h"

#include "machine/interpreter/command_line.h"

namespace quorvex::interpreter {

const std::vector<InternalCommand>& internalCommands() {
    static const std::vector<InternalCommand> commands = {
        {"DIR", runDir},
        {"CD", runChangeDirectory},
        {"CHDIR", runChangeDirectory},
        {"MD", runMakeDirectory},
        {"MKDIR", runMakeDirectory},
        {"RD", runRemoveDirectory},
        {"RMDIR", runRemoveDirectory},
        {"COPY", runCopy},
        {"DEL", runDelete},
        {"ERASE", runDelete},
        {"REN", runRename},
        {"RENAME", runRename},
        {"TYPE", runType},
        {"PATH", runPath},
        {"SET", runSet},
        {"PROMPT", runPrompt},
        {"ECHO", runEcho},
        {"CLS", runClearScreen},
        {"VER", runVersion},
        {"VOL", runVolume},
        {"EXIT", runExit},
        {"REM", runRemark},
        {"PAUSE", runPause},
        {"CALL", runCall},
        {"GOTO", runGoto},
        {"SHIFT", runShift},
        {"IF", runIf},
        {"FOR", runFor},
        {"DATE", runDate},
        {"TIME", runTime},
        {"TRUENAME", runTruename},
        {"HELP", runHelp},
    };
    return commands;
}

const std::vector<std::string>& internalCommandNames() {
    // Taken from the table at the first call, so a command added there appears here too, in the
    // same order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const InternalCommand& command : internalCommands()) result.push_back(command.name);
        return result;
    }();
    return names;
}

// Matches the whole name in any case; null means that the name is no built-in command. The pointer
// goes into the static table and stays good.
const InternalCommand* findInternalCommand(std::string_view name) {
    for (const InternalCommand& command : internalCommands())
        if (equalsIgnoringCase(command.name, name)) return &command;
    return nullptr;
}

}  // namespace quorvex::interpreter
