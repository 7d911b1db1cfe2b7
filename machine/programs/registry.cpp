#include "machine/programs/registry.h"

#include "machine/ascii.h"
#include "machine/interpreter/interpreter.h"
#include "machine/programs/archive/archive_programs.h"
#include "machine/programs/attrib.h"
#include "machine/programs/disk/disk_programs.h"
#include "machine/programs/edit/edit_program.h"
#include "machine/programs/list/list_program.h"

namespace quorvex {

const std::vector<Program>& standInPrograms() {
    static const std::vector<Program> table = {
        {"ATTRIB.EXE", attribMain},
        {"CHKDSK.EXE", programs::chkdskMain},
        {"COMMAND.COM", commandInterpreterMain},
        {"DELTREE.EXE", programs::deltreeMain},
        {"EDIT.COM", programs::editProgramMain},
        {"FORMAT.COM", programs::formatMain},
        {"LIST.COM", programs::listProgramMain},
        {"PKUNZIP.EXE", pkunzipMain},
        {"PKZIP.EXE", pkzipMain},
    };
    return table;
}

const Program* findStandInProgram(std::string_view fileName) {
    for (const Program& program : standInPrograms())
        if (equalsIgnoringCase(program.fileName, fileName)) return &program;
    return nullptr;
}

}  // namespace quorvex
