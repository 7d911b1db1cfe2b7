#pragma once
// Finding a program file for a command word: in the current directory, then along PATH,
// trying .COM, .EXE and .BAT when no extension is given.
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos/dos.h"
#include "machine/dos/environment.h"

namespace quorvex::interpreter {

enum class ProgramKind {
    StandIn,  // a file of the system drive: one of the machine's built-in programs
    Batch,    // a .BAT file the interpreter runs line by line
    Foreign,  // a host .COM or .EXE file, which this machine cannot run
};

struct ProgramFile {
    std::string path;  // full DOS path, "Z:\PKZIP.EXE"
    ProgramKind kind;  // how it is run
};

std::optional<ProgramFile> findProgramFile(const dos::Dos& dos, const dos::Environment& environment,
                                           std::string_view name);

}  // namespace quorvex::interpreter
