/*
 * Pairs the file name of each built-in program with the function that runs it, in one table shared
 * by every caller. A new program needs its header above and an entry here.
 */
#include "machine/programs/registry.h"

#include "machine/interpreter/interpreter.h"
#include "machine/programs/archive/archive_programs.h"
#include "machine/programs/attrib.h"
#include "machine/programs/choice.h"
#include "machine/programs/disk/disk_programs.h"
#include "machine/programs/edit/edit_program.h"
#include "machine/programs/list/list_program.h"
#include "machine/programs/text/text_programs.h"
#include "machine/programs/transfer/transfer_programs.h"
#include "machine/programs/tree.h"

namespace quorvex {

const dos::ProgramTable& standInPrograms() {
    // Built on the first call and kept until the process ends, so the reference returned stays
    // valid and later calls get the same table. The names include their extension and stand in
    // alphabetical order.
    static const dos::ProgramTable table = {
        {"ATTRIB.EXE", attribMain},
        {"CHKDSK.EXE", programs::chkdskMain},
        {"CHOICE.COM", programs::choiceMain},
        {"COMMAND.COM", commandInterpreterMain},
        {"DELTREE.EXE", programs::deltreeMain},
        {"EDIT.COM", programs::editProgramMain},
        {"FC.EXE", programs::fcMain},
        {"FIND.EXE", programs::findMain},
        {"FORMAT.COM", programs::formatMain},
        {"LABEL.EXE", programs::labelMain},
        {"LIST.COM", programs::listProgramMain},
        {"MORE.COM", programs::moreMain},
        {"MOVE.EXE", programs::moveMain},
        {"PKUNZIP.EXE", pkunzipMain},
        {"PKZIP.EXE", pkzipMain},
        {"SORT.EXE", programs::sortMain},
        {"TREE.COM", programs::treeMain},
        {"XCOPY.EXE", programs::xcopyMain},
    };
    return table;
}

}  // namespace quorvex
