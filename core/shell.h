#pragma once
// The shell: its console over the machine, and its program-wide state.
#include "console/command_shell.h"
#include "console/console.h"
#include "console/text_screen.h"
#include "core/location.h"
#include "core/state.h"
#include "machine/machine.h"

namespace quorvex {

// How the click wait paces clicks.
enum class ClickPace {
    Paused,   // half a second after each press before it acts
    Instant,  // a press acts at once; a button held down still repeats every half second
};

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
    ClickPace clickPace = ClickPace::Paused;
    // When the click wait last took a press: a button held since repeats half a second on.
    std::int64_t lastPressTakenMs = -(std::int64_t{1} << 40);

    LocationScope region(int location) { return LocationScope(locations, location); }
};

}  // namespace quorvex
