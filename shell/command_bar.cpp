#include "shell/command_bar.h"

#include <string>

#include "commands/command_table.h"
#include "console/colours.h"
#include "core/shell.h"
#include "screens/button_texts.h"

namespace quorvex {

namespace {
constexpr int BarColour = colour::LightCyan;
constexpr int ButtonsPerRow = 10, ButtonWidth = 8;

// The buttons of bar row 1 (commands 1-10) or 2 (commands 11-20), side by side.
std::string barRow(int row) {
    std::string text;
    for (const Command& command : commandTable())
        if ((command.number - 1) / ButtonsPerRow == row - 1)
            text += buttonText(command.number).button;
    return text;
}
}  // namespace

void drawCommandBar(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.setColour(BarColour);
    screen.moveCursor(shell.state.actionRow, 1);
    // The full first row ends its line through the zone; the empty zone blanks the row between.
    screen.printText(barRow(1), Ending::NextZone);
    screen.printText("", Ending::NextZone);
    screen.printText(barRow(2), Ending::EndLine);
}

bool onCommandBar(const ShellState& state, int row) {
    return row == state.actionRow || row == state.actionRow + 2;
}

int commandAt(const ShellState& state, int row, int column) {
    int button = barButtonAt(column);
    if (button == 0) return 0;
    return row == state.actionRow ? button : ButtonsPerRow + button;
}

int barButtonAt(int column) {
    int button = 0;
    for (int k = 1; k <= ButtonsPerRow; ++k) {
        int start = ButtonWidth * (k - 1);
        if (column > start + 1 && column < start + ButtonWidth + 1) button = k;
    }
    return button;
}

}  // namespace quorvex
