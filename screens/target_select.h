#pragma once
// TargetSelect: pick a destination directory on any drive. Gives Confirmed (the chosen
// directory is current, TargetDir and TargetDrive set) or Cancelled (the caller goes to Quit).
// A right click on its drive screen jumps to Quit and never returns.
#include "core/state.h"

namespace quorvex {
struct Shell;

ChooserResult targetSelect(Shell& shell);

}  // namespace quorvex
