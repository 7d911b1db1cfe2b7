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

}  // namespace
}  // namespace quorvex::testing
