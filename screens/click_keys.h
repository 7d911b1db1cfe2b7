#pragma once
// What the drive screen, the panel and the chooser add to their click waits beside the mouse:
// keys for what a mouse user does most (where no key means anything else), the help screen,
// and on a panel the line telling the entry under the pointer.
#include "input/click_wait.h"

namespace quorvex {
struct Shell;

// A drive's letter clicks its button (the letter of no drive beeps); F1 or ? shows the help.
ClickWaitExtras driveScreenExtras(Shell& shell);

// What the row below a panel's entries holds: the command bar, or the chooser's execute line.
enum class BelowPanel { CommandBar, ExecuteLine };
// Tab and Shift+Tab put the pointer on the next and previous entry, and on across the buttons
// below; F1 or ? shows the help; Ctrl+O the screen the last program left; the pointer line
// follows the pointer.
ClickWaitExtras panelExtras(Shell& shell, BelowPanel below);

}  // namespace quorvex
