#pragma once
// Running one command line: redirection, then an internal command, a drive change or a
// program file. Failures are reported here as DOS messages and never passed on.
#include <string_view>

#include "machine/failure.h"
#include "machine/interpreter/batch.h"

namespace quorvex::interpreter {

struct Session;

void executeLine(Session& session, std::string_view line);
// Runs the program file a command word names; `entry` says how a batch file is entered.
void runProgramWord(Session& session, std::string_view name, std::string_view arguments,
                    BatchEntry entry);
// The drive letter a failure of the running line concerns.
char failureDriveLetter(const Session& session);
void reportFailure(Session& session, FailureCode code);

}  // namespace quorvex::interpreter
