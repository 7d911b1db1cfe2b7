#pragma once
// Whether COPY, XCOPY or MOVE may replace a file that is there already.
#include <string>

#include "machine/dos/dos.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

// What COPY does about a destination file that is there already.
enum class Overwrite {
    Ask,  // asks for each one (the default)
    All,  // /Y, or "All" answered: replaces every one
};

// Whether the file `to` that is there already may be replaced: the user says so, or said "All"
// before in this command or in the series of lines it is one of. A directory or a read-only
// file is never replaced ("Access denied").
bool mayReplace(dos::Process& process, Overwrite& overwrite, const std::string& to,
                const dos::DirectoryEntry& existing);

}  // namespace quorvex::interpreter
