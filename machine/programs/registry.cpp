#include "machine/programs/registry.h"

#include "machine/ascii.h"
#include "machine/interpreter/interpreter.h"
#include "machine/programs/archive/archive_programs.h"

namespace quorvex {

const std::vector<Program>& standInPrograms() {
    static const std::vector<Program> programs = {
        {"COMMAND.COM", commandInterpreterMain},
        {"PKUNZIP.EXE", pkunzipMain},
        {"PKZIP.EXE", pkzipMain},
    };
    return programs;
}

const Program* findStandInProgram(std::string_view fileName) {
    for (const Program& program : standInPrograms())
        if (equalsIgnoringCase(program.fileName, fileName)) return &program;
    return nullptr;
}

}  // namespace quorvex
