#pragma once
// The three states every command comes back to, and the click loop of Redraw.
#include "core/state.h"

namespace quorvex {
struct Shell;

State rescan(Shell& shell);
// Draws the panel and the command bar, then tags, navigates or starts a command.
State redraw(Shell& shell);
State restoreScreen(Shell& shell);

}  // namespace quorvex
