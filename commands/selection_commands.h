#pragma once
// The commands that change only the program's own state: TAGALL, RESET- and DRIVES.
#include "core/state.h"

namespace quorvex {
struct Shell;

// Every file of the listing stands tagged as "*.*"; the panel shows them all bright white.
State runTagAll(Shell& shell);
// Drops the selection and lists the directory again.
State runReset(Shell& shell);
// Back to the drive choice.
State runDrives(Shell& shell);

}  // namespace quorvex
