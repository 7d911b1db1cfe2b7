#pragma once
// The shell: its console over the machine, and its program-wide state.
#include "console/command_shell.h"
#include "console/console.h"
#include "console/text_screen.h"
#include "core/location.h"
#include "core/state.h"
#include "machine/machine.h"

namespace quorvex {

struct Shell {
    explicit Shell(Machine& m)
        : machine(m), screen(m.video()), console(m, screen), commandShell(m, screen) {}
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    Machine& machine;
    TextScreen screen;
    Console console;
    CommandShell commandShell;
    ShellState state;
    LocationTracker locations;
    // TargetSelect lives with the flow, above the commands that use it: the flow puts it here.
    ChooserResult (*targetSelect)(Shell& shell) = nullptr;

    LocationScope region(int location) { return LocationScope(locations, location); }
};

}  // namespace quorvex
