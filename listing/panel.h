#pragma once
// The file panel: header, then the entries six to a row in 12-column cells; and the click map.
#include "core/state.h"

namespace quorvex {
struct Shell;

void drawPanel(Shell& shell);
// Pure arithmetic on the fixed geometry: no range checks.
EntryHit hitEntry(int row, int column);

}  // namespace quorvex
