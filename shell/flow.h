#pragma once
// The steps of the flow: each runs one state and gives the state it jumps to.
#include "core/state.h"

namespace quorvex {
struct Shell;

// Start-up: records StartDir from the listing of the directory the program started in.
State startUp(Shell& shell);
// One state of the driver loop.
State step(Shell& shell, State state);

}  // namespace quorvex
