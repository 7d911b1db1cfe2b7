// COPY as a person does it in a real (emulated) terminal: tag two files, pick another drive
// in the chooser, read the copy lines, then the destination's panel.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// Follows one copy from tagging to the files on disk, with drives C and D backed by two separate
// temporary trees. Each click is followed by a wait for what it should bring up, because the next
// click's position is valid only on that screen. Positions of names and messages are mostly looked
// up on the screen after such a wait, while the drive letters and the COPY button use fixed cells.
// The screen is checked for the reported copies, and the host files for their real contents.
TEST(CopyEndToEnd, TwoTaggedFilesToAnotherDriveThroughTheChooser) {
    TempTree c, d;
    c.file("docs/a.txt", "alpha\n");
    c.file("docs/b.txt", "beta\n");
    d.directory("back");
    // The variable's value pairs a drive letter with a host directory, here D with the second
    // tree.
    PtySession session(QUORVEX_BINARY, c.root(), 60, 80, {"QUORVEX_DRIVES=D=" + d.root().string()});
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();

    session.click(18, 9);  // [C]
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "[DOCS]").has_value(); }))
        << session.dump();
    auto docs = panelCell(session, "[DOCS]");
    // One column to the right of the cell's start lands inside the bracketed name.
    session.click(docs->first, docs->second + 1);
    ASSERT_TRUE(session.waitUntil([&] {
        // Both conditions are needed: the header shows that the directory changed, and B.TXT that
        // its entries are drawn.
        return headerNames(session, "C:\\DOCS") && panelCell(session, "B.TXT");
    })) << session.dump();
    auto a = panelCell(session, "A.TXT");
    auto b = panelCell(session, "B.TXT");
    ASSERT_TRUE(a && b);
    session.click(a->first, a->second);
    // Colour 15, bright white, marks a tagged name. Waiting for it here confirms the first tag
    // before the second click is sent.
    ASSERT_TRUE(session.waitUntil([&] { return session.colour(a->first, a->second) == 15; }))
        << session.dump();
    session.click(b->first, b->second);
    ASSERT_TRUE(session.waitUntil([&] { return session.colour(b->first, b->second) == 15; }))
        << session.dump();
    session.click(5, 4);  // [-COPY-] on the bar below the one entry row

    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("SELECT TARGET DRIVE THEN DIRECTORY").has_value();
    })) << session.dump();
    session.click(18, 12);  // [D]
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "[BACK]").has_value(); }))
        << session.dump();
    auto back = panelCell(session, "[BACK]");
    session.click(back->first, back->second + 1);
    // The line names source and destination before anything is copied, so a wrong pick in the
    // chooser stops the test here.
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("From C:\\DOCS to D:\\BACK").has_value();
    })) << session.dump();
    auto execute = session.find("LEFT CLICK HERE TO EXECUTE FILES");
    ASSERT_TRUE(execute);
    session.click(execute->first, 40);

    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("LEFT CLICK TO CONTINUE").has_value();
    })) << session.dump();
    auto first = session.find("C:\\DOCS\\A.TXT copied to D:\\BACK");
    auto second = session.find("C:\\DOCS\\B.TXT copied to D:\\BACK");
    ASSERT_TRUE(first && second) << session.dump();
    EXPECT_EQ(first->second, 15);
    // If A.TXT's line is on row 10, B.TXT's must be on row 12.
    EXPECT_EQ(second->first, first->first + 2) << session.dump();  // COPY's own line between
    EXPECT_TRUE(session.find("1 file(s) copied")) << session.dump();

    session.click(40, 40);
    ASSERT_TRUE(session.waitUntil([&] {
        return headerNames(session, "D:\\BACK") && panelCell(session, "A.TXT") &&
               panelCell(session, "B.TXT");
    })) << session.dump();
    // The screen shows names in upper case, but the copies are looked up in lower case, as the
    // source files were created.
    EXPECT_EQ(hostBytes(d.root() / "back" / "a.txt"), "alpha\n");
    EXPECT_EQ(hostBytes(d.root() / "back" / "b.txt"), "beta\n");
}

}  // namespace
}  // namespace quorvex::testing
