#pragma once
// The first four commands: COPY and MOVE through the target chooser and the interpreter's
// COPY, DELETE through the delete service, ATTRIB through the ATTRIB program.
#include "core/state.h"

namespace quorvex {
struct Shell;

// Commands 1 and 2: copies every tagged name into a directory the user picks; MOVE then asks
// to delete the sources and deletes only those the destination holds identical copies of.
State runCopyMove(Shell& shell);
// Command 3: lists the names, asks once, deletes every ordinary file they match.
State runDelete(Shell& shell);
// Command 4: shows each name's attributes, sets or clears read-only as answered, shows them.
State runAttrib(Shell& shell);

}  // namespace quorvex
