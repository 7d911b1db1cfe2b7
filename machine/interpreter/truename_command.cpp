// TRUENAME: the full path a name stands for, each of its directories by its short name.
#include <optional>
#include <string>

#include "machine/ascii.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

void runTruename(Session& session, std::string_view arguments) {
    dos::Dos& dos = session.process.dos();
    std::string typed = trimmed(arguments);
    if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"')
        typed = typed.substr(1, typed.size() - 2);
    if (typed.empty()) typed = ".";
    session.failureDrive = driveNamedIn(typed, dos.currentDrive());
    dos::ParsedPath parsed = dos.parse(typed);
    // Each name that is there by its short name; the last may be a name not there yet.
    std::string path = std::string(1, static_cast<char>('A' + parsed.drive)) + ":\\";
    for (std::size_t index = 0; index < parsed.components.size(); ++index) {
        std::string next = joinPath(path, parsed.components[index]);
        bool last = index + 1 == parsed.components.size();
        std::optional<dos::DirectoryEntry> entry;
        try {
            entry = dos.stat(next);
        } catch (const Failure&) {
            if (!last) throw;  // a pattern as the last name stays as it is
        }
        if (!entry && !last) throw Failure(FailureCode::PathNotFound);
        if (entry && !last && !entry->attributes.directory)
            throw Failure(FailureCode::PathNotFound);
        path = entry ? joinPath(path, entry->name) : upperCase(next);
    }
    say(session, path);
}

}  // namespace quorvex::interpreter
