#pragma once
// The one place failures land, and the way out of the program.
#include "core/state.h"

namespace quorvex {
struct Shell;

// Reports FailureCode and LocationNumber below what the failed step left (or the not-ready
// message, making C: current), waits, and goes to DriveSelect with TargetMode off.
State errorTrap(Shell& shell);
// Leaves target mode for DriveSelect; otherwise C: current, the 80x25 screen in light grey,
// and the program ends.
State quit(Shell& shell);

}  // namespace quorvex
