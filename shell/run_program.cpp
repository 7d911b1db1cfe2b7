#include "shell/run_program.h"

#include <new>

#include "core/shell.h"
#include "machine/failure.h"
#include "shell/flow.h"

namespace quorvex {

namespace {
State trapped(Shell& shell, FailureCode code) {
    shell.state.failureCode = code;
    shell.state.locationNumber = shell.locations.failureLocation();
    shell.locations.reset();
    return State::ErrorTrap;
}

// Runs one step under the trap: a failure from anywhere enters ErrorTrap with the region it
// unwound from (memory that ran out is failure 7), and a jump from deep inside goes where it
// says.
template <typename StepFunction>
State guarded(Shell& shell, StepFunction&& stepFunction) {
    shell.locations.reset();
    try {
        return stepFunction();
    } catch (const Failure& failure) {
        return trapped(shell, failure.code());
    } catch (const std::bad_alloc&) {
        return trapped(shell, FailureCode::OutOfMemory);
    } catch (const Jump& jump) {
        shell.locations.reset();
        return jump.next;
    }
}
}  // namespace

void runProgram(Shell& shell) {
    State state = guarded(shell, [&] { return startUp(shell); });
    while (state != State::Ended) state = guarded(shell, [&] { return step(shell, state); });
}

void runProgram(Machine& machine, ClickPace pace) {
    Shell shell(machine);
    shell.clickPace = pace;
    runProgram(shell);
}

}  // namespace quorvex
