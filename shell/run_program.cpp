#include "shell/run_program.h"

#include "core/shell.h"
#include "machine/failure.h"
#include "shell/flow.h"
#include "shell/target_select.h"

namespace quorvex {

namespace {
// Runs one step under the trap: a failure from anywhere enters ErrorTrap with the region it
// unwound from, and a jump from deep inside goes where it says.
template <typename StepFunction>
State guarded(Shell& shell, StepFunction&& stepFunction) {
    shell.locations.reset();
    try {
        return stepFunction();
    } catch (const Failure& failure) {
        shell.state.failureCode = failure.code();
        shell.state.locationNumber = shell.locations.failureLocation();
        shell.locations.reset();
        return State::ErrorTrap;
    } catch (const Jump& jump) {
        shell.locations.reset();
        return jump.next;
    }
}
}  // namespace

void runProgram(Shell& shell) {
    shell.targetSelect = targetSelect;
    State state = guarded(shell, [&] { return startUp(shell); });
    while (state != State::Ended) state = guarded(shell, [&] { return step(shell, state); });
}

void runProgram(Machine& machine) {
    Shell shell(machine);
    runProgram(shell);
}

}  // namespace quorvex
