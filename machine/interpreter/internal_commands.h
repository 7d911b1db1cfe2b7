/*
 * Declares the shape of a built-in command, a name with a handler, along with the lookups and the
 * handlers themselves. A name is looked up with findInternalCommand, and the entry's handler is
 * then called with the session and the rest of the line. All handlers share one signature, so that
 * they fit in one table.
 */
#pragma once
// The commands built into the interpreter, in one table of name and handler.
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::interpreter {

// Declared only, which is enough for references; a file that uses the session's members includes
// session.h.
struct Session;

using CommandHandler = void (*)(Session& session, std::string_view arguments);

struct InternalCommand {
    std::string name;    // in capitals, as typed
    CommandHandler run;  // gets the rest of the line as typed
};

// The table is built once and not changed afterwards.
const std::vector<InternalCommand>& internalCommands();
const std::vector<std::string>& internalCommandNames();
const InternalCommand* findInternalCommand(std::string_view name);

// A declaration here does not make a command known: it also needs its line in the table of
// internalCommands. The arguments are a view of the caller's text, so a handler copies what it
// keeps after returning.
void runDir(Session& session, std::string_view arguments);
void runChangeDirectory(Session& session, std::string_view arguments);
void runMakeDirectory(Session& session, std::string_view arguments);
void runRemoveDirectory(Session& session, std::string_view arguments);
void runCopy(Session& session, std::string_view arguments);
void runDelete(Session& session, std::string_view arguments);
void runRename(Session& session, std::string_view arguments);
void runType(Session& session, std::string_view arguments);
void runPath(Session& session, std::string_view arguments);
void runSet(Session& session, std::string_view arguments);
void runPrompt(Session& session, std::string_view arguments);
void runEcho(Session& session, std::string_view arguments);
void runClearScreen(Session& session, std::string_view arguments);
void runVersion(Session& session, std::string_view arguments);
void runVolume(Session& session, std::string_view arguments);
void runExit(Session& session, std::string_view arguments);
void runRemark(Session& session, std::string_view arguments);
void runPause(Session& session, std::string_view arguments);
void runCall(Session& session, std::string_view arguments);
void runGoto(Session& session, std::string_view arguments);
void runShift(Session& session, std::string_view arguments);
void runIf(Session& session, std::string_view arguments);
void runFor(Session& session, std::string_view arguments);
void runDate(Session& session, std::string_view arguments);
void runTime(Session& session, std::string_view arguments);
void runTruename(Session& session, std::string_view arguments);
void runHelp(Session& session, std::string_view arguments);

}  // namespace quorvex::interpreter
