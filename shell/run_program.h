#pragma once
// The driver loop: start-up, then one state after another until the program ends.
#include "core/shell.h"

namespace quorvex {

// Runs the whole program on the machine: start-up, the flow, until Quit ends it.
void runProgram(Machine& machine, ClickPace pace = ClickPace::Paused);
// The same on a shell made by the caller, whose state it can look at afterwards.
void runProgram(Shell& shell);

}  // namespace quorvex
