#pragma once
// The command bar: the two rows of ten 8-column buttons below the panel.
#include "core/state.h"

namespace quorvex {
struct Shell;

// Draws both rows from ActionRow in light cyan, the blank row between them made by a print zone.
void drawCommandBar(Shell& shell);
// The button k (1 to 10) of a bar row under `column`, or 0 on a button's "[" column.
int barButtonAt(int column);
// Whether the row is one of the bar's two rows below ActionRow.
bool onCommandBar(const ShellState& state, int row);
// The CommandNumber (1 to 20) of the button under a click on the bar, or 0 between buttons.
int commandAt(const ShellState& state, int row, int column);

}  // namespace quorvex
