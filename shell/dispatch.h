#pragma once
// From a command bar hit to the command: the nothing-selected step, the prepared screen, and
// the command's handler from the command table.
#include "core/state.h"

namespace quorvex {
struct Shell;

// CommandNumber is set. Runs the nothing-selected step when it applies, else the dispatch.
State startCommand(Shell& shell);
// Clears the screen, shows CurrentDir at row 2, column 20 in yellow, leaves the cursor at
// row 4 in bright white, and enters the command.
State dispatchCommand(Shell& shell);

}  // namespace quorvex
