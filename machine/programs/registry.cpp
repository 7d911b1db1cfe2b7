#include "machine/programs/registry.h"

#include "machine/interpreter/interpreter.h"
#include "machine/programs/archive/archive_programs.h"
#include "machine/programs/attrib.h"
#include "machine/programs/disk/disk_programs.h"
#include "machine/programs/edit/edit_program.h"
#include "machine/programs/list/list_program.h"

namespace quorvex {

const dos::ProgramTable& standInPrograms() {
    static const dos::ProgramTable table = {
        {"ATTRIB.EXE", attribMain},
        {"CHKDSK.EXE", programs::chkdskMain},
        {"COMMAND.COM", commandInterpreterMain},
        {"DELTREE.EXE", programs::deltreeMain},
        {"EDIT.COM", programs::editProgramMain},
        {"FORMAT.COM", programs::formatMain},
        {"LABEL.EXE", programs::labelMain},
        {"LIST.COM", programs::listProgramMain},
        {"PKUNZIP.EXE", pkunzipMain},
        {"PKZIP.EXE", pkzipMain},
    };
    return table;
}

}  // namespace quorvex
