// RUN in the real program: a host program's terminal drawn into the program's text screen,
// typed keys reaching it, and the shell back after it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

constexpr int Rows = 60;
constexpr int Columns = 80;

TEST(RunEndToEnd, AHostProgramRunsInTheTextScreenAndTakesTypedKeys) {
    TempTree tree;
    std::filesystem::path program = tree.file("go.com",
                                              "#!/bin/sh\necho \"GO RAN WITH $1\"\nread answer\n"
                                              "echo \"answer $answer\" > answer.txt\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();

    session.click(18, 9);  // [C]
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "GO.COM").has_value(); }))
        << session.dump();
    auto go = panelCell(session, "GO.COM");
    session.click(go->first, go->second);
    ASSERT_TRUE(session.waitUntil([&] { return session.colour(go->first, go->second) == 15; }))
        << session.dump();
    session.click(5, 61);  // [-RUN--] on the bar below the one entry row
    ASSERT_TRUE(session.waitUntil([&] { return session.find("Enter any Parameters").has_value(); }))
        << session.dump();
    session.send("X\r");
    ASSERT_TRUE(session.waitUntil([&] { return session.find("GO RAN WITH X").has_value(); }))
        << session.dump();
    session.send("yes\r");
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "ANSWER.TXT").has_value(); }))
        << session.dump();
    std::string answer;
    std::getline(*std::make_unique<std::ifstream>(tree.root() / "answer.txt"), answer);
    EXPECT_EQ(answer, "answer yes");
}

// A DOS program of machine code: its writes to video memory show in the terminal with their
// colours, background too, and the shell comes back after it.
TEST(RunEndToEnd, ADosProgramShowsItsColoursInTheTerminal) {
    // 'Q' yellow on blue at B800:0000, "DOS HERE" through INT 21h, a key (INT 16h), exit 0.
    const unsigned char code[] = {0xb8, 0x00, 0xb8, 0x8e, 0xc0, 0x26, 0xc7, 0x06, 0x00, 0x00,
                                  0x51, 0x1e, 0xb4, 0x09, 0xba, 0x1c, 0x01, 0xcd, 0x21, 0xb4,
                                  0x00, 0xcd, 0x16, 0xb8, 0x00, 0x4c, 0xcd, 0x21, 'D',  'O',
                                  'S',  ' ',  'H',  'E',  'R',  'E',  '$'};
    TempTree tree;
    tree.file("DOS.COM", std::string(reinterpret_cast<const char*>(code), sizeof code));
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(18, 9);  // [C]
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "DOS.COM").has_value(); }))
        << session.dump();
    auto program = panelCell(session, "DOS.COM");
    session.click(program->first, program->second);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.colour(program->first, program->second) == 15;
    })) << session.dump();
    session.click(5, 61);  // [-RUN--]
    ASSERT_TRUE(session.waitUntil([&] { return session.find("Enter any Parameters").has_value(); }))
        << session.dump();
    session.send("\r");
    ASSERT_TRUE(session.waitUntil([&] { return session.find("DOS HERE").has_value(); }))
        << session.dump();
    EXPECT_EQ(session.text(1, 1, 1), "Q");
    EXPECT_EQ(session.colour(1, 1), 11);     // yellow, in the terminal's order
    EXPECT_EQ(session.background(1, 1), 4);  // blue
    session.send(" ");
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "DOS.COM").has_value(); }))
        << session.dump();
}

}  // namespace
}  // namespace quorvex::testing
