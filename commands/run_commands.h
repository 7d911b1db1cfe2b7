#pragma once
// RENAME, RUN, LIST and EDIT: the commands that rename one tagged file, run a program on it,
// or hand each tagged name to the viewer or the editor.
#include "core/state.h"

namespace quorvex {
struct Shell;

// Renames the one tagged file to a typed name; two names or the tag-all pattern are refused.
State runRename(Shell& shell);
// Runs LIST from the start directory once for every tagged name, in tag order.
State runList(Shell& shell);
// Runs EDIT once for every tagged name; the tag-all pattern is refused.
State runEdit(Shell& shell);

namespace commands {
// The RUN button: runs the first tagged .EXE, .COM or .BAT file with typed parameters.
// (quorvex::runProgram is the whole run of the shell.)
State runProgram(Shell& shell);
}  // namespace commands

}  // namespace quorvex
