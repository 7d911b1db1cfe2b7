// CD, MD and RD.
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/execute.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
// The one path argument of CD, MD and RD, or "" with "Required parameter missing" shown when
// `required` and there is none; a second word is refused.
enum class Argument { Optional, Required };

// On false the message has already been shown, so the caller just returns. A quoted empty word
// counts as no argument: it is refused when one is required and otherwise returned as "".
bool onePath(Session& session, std::string_view arguments, Argument argument, std::string& path) {
    std::vector<std::string> words = splitArguments(arguments);
    if (words.size() > 1) {
        complain(session, "Too many parameters - " + words[1]);
        return false;
    }
    path = words.empty() ? "" : words.front();
    if (path.empty() && argument == Argument::Required) {
        complain(session, "Required parameter missing");
        return false;
    }
    return true;
}

// "D:" qualifies, "D:\" does not.
bool isDriveOnly(std::string_view path) {
    return path.size() == 2 && path[1] == ':';
}

// Selects the drive a path names for the messages, and checks it exists.
bool driveOfPathExists(Session& session, std::string_view path) {
    // The drive is stored before the check and stays selected afterwards, so a failure thrown
    // later by the command is reported with this letter.
    dos::Dos& dos = session.process.dos();
    session.failureDrive = driveNamedIn(path, dos.currentDrive());
    if (dos.driveExists(session.failureDrive)) return true;
    complain(session, "Invalid drive specification");
    return false;
}
}  // namespace

void runChangeDirectory(Session& session, std::string_view arguments) {
    std::string path;
    if (!onePath(session, arguments, Argument::Optional, path)) return;
    dos::Dos& dos = session.process.dos();
    if (path.empty()) {
        say(session, currentPath(dos, dos.currentDrive()));
        return;
    }
    if (!driveOfPathExists(session, path)) return;
    // "CD D:" shows the current directory of D and changes nothing, so this must be settled before
    // changeDirectory sees the path.
    if (isDriveOnly(path)) {
        say(session, currentPath(dos, session.failureDrive));
        return;
    }
    try {
        dos.changeDirectory(path);
    } catch (const Failure& failure) {
        // A drive that is not ready says nothing about the directory. Thrown on, it reaches
        // executeLine, which names the drive and sets the error level; other failures end here.
        if (failure.code() == FailureCode::DiskNotReady) throw;
        complain(session, "Invalid directory");
    }
}

// Differs from CD in needing an argument and in passing a lone drive such as "D:" on to the DOS
// call.
void runMakeDirectory(Session& session, std::string_view arguments) {
    std::string path;
    if (!onePath(session, arguments, Argument::Required, path)) return;
    if (!driveOfPathExists(session, path)) return;
    try {
        session.process.dos().makeDirectory(path);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::DiskNotReady) throw;
        complain(session, "Unable to create directory");
    }
}

void runRemoveDirectory(Session& session, std::string_view arguments) {
    std::string path;
    if (!onePath(session, arguments, Argument::Required, path)) return;
    if (!driveOfPathExists(session, path)) return;
    try {
        // The causes are not told apart: apart from a drive that is not ready, each Failure gives
        // the same two-line message.
        session.process.dos().removeDirectory(path);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::DiskNotReady) throw;
        complain(session, "Invalid path, not directory,");
        complain(session, "or directory not empty");
    }
}

}  // namespace quorvex::interpreter
