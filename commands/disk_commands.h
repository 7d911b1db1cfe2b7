#pragma once
// DELDIR, NEWDIR, SHELL-, SEARCH, FORMAT, CHKDSK and FILES+: the commands of the second bar
// row that work on directories, disks and whole listings through the interpreter.
#include "core/state.h"

namespace quorvex {
struct Shell;

// Lists the subdirectories, asks for one and runs DELTREE on it.
State runDelDir(Shell& shell);
// Asks for a name and makes that directory; a refusal goes to the error trap.
State runNewDir(Shell& shell);
// The interpreter at its prompt on the 80x43 screen until EXIT.
State runShell(Shell& shell);
// From the root of the current drive: DIR /s /p of a typed pattern. The root stays current.
State runSearch(Shell& shell);
// Asks for a drive and a capacity and runs FORMAT.
State runFormat(Shell& shell);
// CHKDSK of the current drive on a cleared screen.
State runChkdsk(Shell& shell);
// The bare name list of the current directory, written to a typed file or shown.
State runFilesList(Shell& shell);

}  // namespace quorvex
