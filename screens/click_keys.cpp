#include "screens/click_keys.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/shell.h"
#include "listing/pointer_line.h"
#include "machine/ascii.h"
#include "machine/pc/keyboard.h"
#include "screens/help_screen.h"
#include "screens/program_screen.h"

namespace quorvex {

namespace {
constexpr int ButtonsPerRow = 10, CellsPerRow = 6, ExecuteColumn = 25;
constexpr char CtrlO = 15;

using Cell = std::pair<int, int>;  // row, column, as the driver's Tab stops are

bool isHelpKey(std::string_view key) {
    return key == "?" || key == pc::extendedKey(pc::scan::F1);
}

// Where Tab stops, in reading order: each entry's first column, then the buttons below.
std::vector<Cell> tabStops(const ShellState& state, BelowPanel below) {
    std::vector<Cell> stops;
    if (state.listingStatus != ListingStatus::NothingFound) {
        for (int index = 1; index <= state.entries.count; ++index)
            stops.emplace_back(3 + (index - 1) / CellsPerRow, 2 + 13 * ((index - 1) % CellsPerRow));
    }
    if (below == BelowPanel::ExecuteLine) {
        stops.emplace_back(state.actionRow, ExecuteColumn);
        return stops;
    }
    for (int row : {state.actionRow, state.actionRow + 2})
        for (int button = 1; button <= ButtonsPerRow; ++button)
            stops.emplace_back(row, 8 * button - 6);
    return stops;
}

}  // namespace

ClickWaitExtras driveScreenExtras(Shell& shell) {
    ClickWaitExtras extras;
    extras.key = [&shell](std::string_view key) -> std::optional<ClickEvent> {
        if (isHelpKey(key)) {
            showHelp(shell);
            return std::nullopt;
        }
        char letter = key.size() == 1 ? asciiUpper(key.front()) : 0;
        if (letter < 'A' || letter > 'Z') return std::nullopt;
        // The key names a drive; a click on its button is left to the drive change.
        if (!shell.machine.dos().driveExists(letter - 'A')) {
            shell.console.bell();
            return std::nullopt;
        }
        return ClickEvent{shell.state.driveRow, 3 + 3 * (letter - 'A'), pc::button::Left};
    };
    return extras;
}

ClickWaitExtras panelExtras(Shell& shell, BelowPanel below) {
    ClickWaitExtras extras;
    extras.key = [&shell](std::string_view key) -> std::optional<ClickEvent> {
        if (isHelpKey(key)) showHelp(shell);
        if (key == std::string_view(&CtrlO, 1)) showProgramScreen(shell);
        return std::nullopt;
    };
    extras.tabStops = tabStops(shell.state, below);
    extras.pointerOn = [&shell](int row, int column) { showPointerLine(shell, row, column); };
    return extras;
}

}  // namespace quorvex
