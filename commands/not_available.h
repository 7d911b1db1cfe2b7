#pragma once
// The handler of a command that is not built yet: it says so and ends with the click prompt.
#include "core/state.h"

namespace quorvex {
struct Shell;

State runNotAvailable(Shell& shell);

}  // namespace quorvex
