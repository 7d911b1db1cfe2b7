#pragma once
// What the end-to-end tests read off Quorvex's screens in the emulated terminal.
#include <optional>
#include <string>
#include <utility>

#include "e2e/pty_session.h"

namespace quorvex::testing {

// The cell of the panel (entry rows from 3, six cells at columns 2, 15, ..., 67) that shows
// `name` exactly, padded to the cell's twelve columns.
std::optional<std::pair<int, int>> panelCell(const PtySession& session, const std::string& name);
bool showsDriveScreen(const PtySession& session);
// The panel's header names `directory` ("C:\DOCS 4 FILES/DIRECTORIES.").
bool headerNames(const PtySession& session, const std::string& directory);
// Mouse reports off, the ordinary screen back, the cursor shown, the line modes as found, and
// nothing switched on again.
void expectRestored(const PtySession& session);

}  // namespace quorvex::testing
