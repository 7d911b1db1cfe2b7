#pragma once
// The command bar: the two rows of ten 8-column buttons below the panel.
namespace quorvex {
struct Shell;

// Draws both rows from ActionRow in light cyan, the blank row between them made by a print zone.
void drawCommandBar(Shell& shell);
// The button k (1 to 10) of a bar row under `column`, or 0 on a button's "[" column.
int barButtonAt(int column);

}  // namespace quorvex
