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
    StandIn,     // a file of the system drive: one of the machine's built-in programs
    Batch,       // a .BAT file the interpreter runs line by line
    Host,        // a host .COM or .EXE file that is a host executable (binary or "#!" script)
    DosProgram,  // DOS machine code ("MZ", or a .COM that is no host image): runs on the CPU
    Foreign,     // any other .COM or .EXE file: nothing this machine can run
};

struct ProgramFile {
    std::string path;  // full DOS path, "Z:\PKZIP.EXE"
    ProgramKind kind;  // how it is run
};

// Reads the first bytes of a .COM or .EXE file of a host drive to tell its kind.
std::optional<ProgramFile> findProgramFile(dos::Dos& dos, const dos::Environment& environment,
                                           std::string_view name);

}  // namespace quorvex::interpreter
