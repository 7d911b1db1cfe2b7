// Clicks as fast as a terminal sends them: each tags its file once, in click order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Drives the program through an emulated 60 by 80 terminal and reads the results off its screen.
// The first test sends six clicks without waiting between them, then uses the DELETE question to
// read back the order in which the files were tagged. The second sends bare mouse motion and
// checks what row 60 says. Both wait for the drive screen and then the panel before touching an
// entry, because fixed positions only mean something once their screen is drawn, and both leave
// with two Escapes.
constexpr int BrightWhite = 15;

TEST(ClickPaceEndToEnd, SixClicksSentAtOnceTagSixFilesInClickOrder) {
    TempTree tree;
    const std::vector<std::string> names = {"F1.TXT", "F2.TXT", "F3.TXT",
                                            "F4.TXT", "F5.TXT", "F6.TXT"};
    for (const std::string& name : names) tree.file(name, "x");
    PtySession session(QUORVEX_BINARY, tree.root(), 60, 80);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(18, 9);  // [C]
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "F6.TXT").has_value(); }))
        << session.dump();

    // Cells start at column 2 and are 13 apart, so cell 6 is clicked at 2 + 13 * 5 = 67. The
    // shuffled order keeps a list sorted by name from passing for click order.
    for (int cell : {6, 1, 5, 2, 4, 3}) session.click(3, 2 + 13 * (cell - 1));
    ASSERT_TRUE(session.waitUntil([&] {
        for (int cell = 1; cell <= 6; ++cell)
            if (session.colour(3, 3 + 13 * (cell - 1)) != BrightWhite) return false;
        return true;
    })) << session.dump();

    session.click(5, 21);  // [DELETE]
    ASSERT_TRUE(session.waitUntil([&] { return session.find("DELETED (Y/N)?").has_value(); }))
        << session.dump();
    std::vector<std::string> listed;
    for (int row = 5; row <= 11; ++row) {
        std::string text = session.row(row);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
        // an empty string.
        listed.push_back(text.erase(text.find_last_not_of(' ') + 1));
    }
    std::vector<std::string> expected;
    for (int number : {6, 1, 5, 2, 4, 3})
        expected.push_back(std::string(29, ' ') + "F" + std::to_string(number) + ".TXT");
    expected.push_back(std::string(14, ' ') + "Are you sure you want the above DELETED (Y/N)?");
    EXPECT_EQ(listed, expected) << session.dump();

    session.send("n");
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "F6.TXT").has_value(); }))
        << session.dump();
    session.send("\x1b");
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
}

// The terminal's motion reports: row 60 tells the host name of the entry under the mouse.
TEST(ClickPaceEndToEnd, RowSixtyFollowsTheMouseOverTheEntries) {
    TempTree tree;
    tree.file("report-2024-january.txt", "1");
    tree.file("report-2024-february.txt", "22");
    PtySession session(QUORVEX_BINARY, tree.root(), 60, 80);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(18, 9);  // [C]
    auto second = [&] { return panelCell(session, "REPORT~2.TXT"); };
    ASSERT_TRUE(session.waitUntil([&] { return second().has_value(); })) << session.dump();
    // An SGR mouse report puts the column before the row. Button code 35 is 32 for motion plus 3
    // for no button held.
    auto moveTo = [&](int row, int column) {
        session.send("\x1b[<35;" + std::to_string(column) + ";" + std::to_string(row) + "M");
    };
    moveTo(second()->first, second()->second + 3);
    ASSERT_TRUE(session.waitUntil([&] {
        // The match stops at the part both host names share, so the test does not depend on which
        // of them became REPORT~2.TXT.
        return session.row(60).rfind("C:\\REPORT~2.TXT  report-2024-", 0) == 0;
    })) << session.dump();
    EXPECT_NE(session.row(60).find(" bytes  "), std::string::npos) << session.row(60);
    // Away from the entries the row must go blank again, not keep the last name.
    moveTo(40, 40);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.row(60).find_first_not_of(' ') == std::string::npos;
    })) << session.dump();
    session.send("\x1b");
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
}

}  // namespace
}  // namespace quorvex::testing
