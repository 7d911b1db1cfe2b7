// Quorvex from a terminal that reports no mouse: the keyboard moves the pointer and clicks.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Takes the program from the drive screen to a tagged file and out again using only key sequences.
// The pointer's place is visible only as an inverse cell, so the test keeps track of where it
// should be, moves it by counted arrow presses and waits for that cell to turn inverse before
// clicking. repeat and moveBy do the counting; Enter and Space do the clicking.
constexpr int BrightWhite = 15;
const std::string Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
const std::string Home = "\x1b[H", PageUp = "\x1b[5~";

void repeat(PtySession& session, const std::string& key, int times) {
    for (int i = 0; i < times; ++i) session.send(key);
}

// From (fromRow, fromColumn) to (row, column) by arrows.
void moveBy(PtySession& session, int fromRow, int fromColumn, int row, int column) {
    // Rows first, then columns. An equal row or column gives a count of 0, so nothing is sent for
    // it. From (18, 8) to (3, 2) it would send 15 Ups and 6 Lefts.
    repeat(session, row < fromRow ? Up : Down, std::abs(row - fromRow));
    repeat(session, column < fromColumn ? Left : Right, std::abs(column - fromColumn));
}

TEST(KeyboardPointerEndToEnd, PickADriveTagAFileGoBackAndLeaveWithKeysAlone) {
    TempTree tree;
    tree.file("readme.txt", "hello\n");
    tree.file("notes.md", "notes\n");
    PtySession session(QUORVEX_BINARY, tree.root(), 60, 80);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    // Not drawn until a key moves it: the terminal's own mouse cursor serves until then.
    EXPECT_FALSE(session.inverse(31, 41));

    // The pointer starts at (31, 41), so one Up puts it at (30, 41).
    session.send(Up);  // from the middle of the screen
    ASSERT_TRUE(session.waitUntil([&] { return session.inverse(30, 41); })) << session.dump();
    EXPECT_FALSE(session.inverse(31, 41));

    // Home goes to column 1, and seven Rights then reach column 8. PageUp has to bring row 30 to
    // row 20 for the two Ups to end on row 18, where [C] begins.
    session.send(Home);
    repeat(session, Right, 7);
    session.send(PageUp);
    repeat(session, Up, 2);
    ASSERT_TRUE(session.waitUntil([&] { return session.inverse(18, 8); })) << session.dump();
    EXPECT_EQ(session.text(18, 8, 3), "[C]");
    session.send("\r");
    ASSERT_TRUE(session.waitUntil([&] {
        return headerNames(session, "C:\\") && panelCell(session, "README.TXT");
    })) << session.dump();

    auto readme = panelCell(session, "README.TXT");
    ASSERT_TRUE(readme);
    // Relies on the pointer staying at (18, 8) while the panel replaces the drive screen.
    moveBy(session, 18, 8, readme->first, readme->second);
    ASSERT_TRUE(session.waitUntil([&] { return session.inverse(readme->first, readme->second); }))
        << session.dump();
    session.send(" ");
    ASSERT_TRUE(session.waitUntil([&] {
        // Read one cell to the right of the pointer, whose own cell is in inverse.
        return session.colour(readme->first, readme->second + 1) == BrightWhite;
    })) << session.dump();

    session.send("\x1b");
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    // Checked after the exit, once the program has nothing more to write.
    expectRestored(session);
}

}  // namespace
}  // namespace quorvex::testing
