#include "screens/navigation.h"

#include <string>

#include "core/shell.h"

namespace quorvex {

namespace {
const std::string& entryToFollow(const ShellState& state) {
    if (state.targetMode) return state.entries[state.lastHit.index];
    return state.selection[state.selection.count];
}

// The entry without its brackets; a name cut short by the entry list has lost the closing one,
// and so loses its last character here too.
std::string nameInBrackets(const std::string& entry) {
    if (entry.size() < 2) return "";
    return entry.substr(1, entry.size() - 2);
}
}  // namespace

void navigateTo(Shell& shell) {
    auto scope = shell.region(location::Shared);
    ShellState& state = shell.state;
    const std::string entry = entryToFollow(state);
    if (entry == RootEntry) {
        shell.machine.dos().changeDirectory("\\");
        return;
    }
    if (entry == ParentEntry) {
        shell.machine.dos().changeDirectory("..");
        return;
    }
    shell.screen.moveCursor(10, 1);
    state.commandLine = "CD " + nameInBrackets(entry);
    shell.commandShell.run(state.commandLine);
}

}  // namespace quorvex
