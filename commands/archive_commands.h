#pragma once
// UN/ZIP: a sub-bar of ZIP, UNZIP, DISPLAY, VERIFY and CANCEL, run through PKZIP and PKUNZIP
// from the start directory.
#include <optional>
#include <string>

#include "core/state.h"

namespace quorvex {
struct Shell;

enum class ArchiveAction { Zip = 1, Unzip = 2, Display = 3, Verify = 4 };

// The sub-bar and the walk over the selection; never returns to the dispatch's caller.
State runArchive(Shell& shell);
// Selection name `index` with the action; a state when the command ends there.
std::optional<State> archiveOneName(Shell& shell, ArchiveAction action, int index,
                                    const std::string& archiveDir);
// The ZIP action: one PKZIP run for name 1, into a chosen directory.
std::optional<State> zipSelection(Shell& shell);
// The UNZIP action for name `index`, into a directory chosen for it.
std::optional<State> unzipArchive(Shell& shell, int index, const std::string& archiveDir);

}  // namespace quorvex
