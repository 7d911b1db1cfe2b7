#include "console/command_shell.h"

#include <string>

#include "console/text_screen.h"
#include "machine/failure.h"
#include "machine/machine.h"

namespace quorvex {

namespace {
const char* const DefaultInterpreter = "\\COMMAND.COM";
}

int CommandShell::run(std::string_view commandLine) {
    if (static_cast<int>(commandLine.size()) > CommandLineLimit)
        throw Failure(FailureCode::IllegalFunctionCall);
    std::string interpreter = machine_.environment().get("COMSPEC").value_or(DefaultInterpreter);
    std::string tail = commandLine.empty() ? "" : "/C " + std::string(commandLine);
    int exitCode = machine_.exec(interpreter, tail);
    // Output that stopped on the last row would otherwise be overprinted by the shell.
    if (machine_.video().cursorRow() == screen_.rows()) screen_.endLine();
    return exitCode;
}

}  // namespace quorvex
