/*
 * Changes the selection or just names the next state; tag-all replaces earlier tags with one "*.*"
 * entry and sets both flags.
 */
#include "commands/selection_commands.h"

#include "core/shell.h"

namespace quorvex {

State runTagAll(Shell& shell) {
    ShellState& state = shell.state;
    state.selection.at(1) = "*.*";
    state.selection.count = 1;
    state.tagAllMode = true;
    state.allTagged = true;
    return State::Redraw;
}

State runReset(Shell&) {
    return State::Rescan;
}

State runDrives(Shell&) {
    return State::DriveSelect;
}

}  // namespace quorvex
