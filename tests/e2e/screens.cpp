/*
 * Recognises screens by text at fixed positions and checks the terminal's state after a run; the
 * readers see only what the session has already taken in, so callers poll them through
 * waitUntil().
 */
#include "e2e/screens.h"

#include <gtest/gtest.h>
#include <termios.h>

namespace quorvex::testing {

std::optional<std::pair<int, int>> panelCell(const PtySession& session, const std::string& name) {
    for (int row = 3; row <= 60; ++row) {
        // Twelve columns of name and one between cells make the step of 13.
        for (int column = 2; column <= 67; column += 13) {
            std::string cell = session.text(row, column, 12);
            cell.erase(cell.find_last_not_of(' ') + 1);
            if (cell == name) return std::pair{row, column};
        }
    }
    return std::nullopt;
}

bool showsDriveScreen(const PtySession& session) {
    return session.text(30, 20, 31) == "CURRENT WORKING DIRECTORY = Z:\\";
}

bool headerNames(const PtySession& session, const std::string& directory) {
    // The extra blank ends the name: "C:\" does not match a header that starts "C:\DOCS".
    return session.text(1, 20, static_cast<int>(directory.size()) + 1) == directory + " ";
}

void expectRestored(const PtySession& session) {
    // The modes as found: lines edited and echoed again.
    EXPECT_EQ(session.localModes() & (ICANON | ECHO), static_cast<unsigned>(ICANON | ECHO));
    EXPECT_EQ(session.properties().mouseMode, 0);
    EXPECT_FALSE(session.properties().alternateScreen);
    EXPECT_TRUE(session.properties().cursorVisible);
    const std::string& output = session.output();
    // Searching from the last switch-off finds any later switch-on, while those from normal
    // running, before it, do not count.
    std::size_t lastOff = output.rfind("\x1b[?1000l");
    ASSERT_NE(lastOff, std::string::npos);
    EXPECT_EQ(output.find("\x1b[?1000h", lastOff), std::string::npos);
    EXPECT_EQ(output.find("\x1b[?1006h", lastOff), std::string::npos);
}

}  // namespace quorvex::testing
