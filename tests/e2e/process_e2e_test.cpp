// The program under a hostile terminal: closed under it, resized in storms, flooded with
// clicks, keys, pastes and garbled sequences at each of its waits.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

using namespace std::chrono_literals;

constexpr int Rows = 60;
constexpr int Columns = 80;
constexpr int RightButton = 2;

// Sequences a terminal, a paste or line noise may send: none of them is a key or a click.
const std::string Garbled =
    "\x1b[<0;-5;-5M\x1b[<0;9;18;1M\x1b[1 ;2A\x1b[?25$p\x1b[<0;9:18M\x1b[>0;1u\x1b[[x\x1bO2;3x"
    "\x1b[200~\x1b[201~\x1b[I\x1b[O\x1b[" +
    std::string(40, '7') + "m";

void settle(PtySession& session, std::chrono::milliseconds time = 1000ms) {
    session.waitUntil([] { return false; }, time);
}

// The screen once the program has stopped drawing on it.
std::string stillScreen(PtySession& session) {
    std::string before = session.dump();
    for (;;) {
        settle(session, 300ms);
        std::string after = session.dump();
        if (after == before) return after;
        before = after;
    }
}

void openDriveC(PtySession& session) {
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(18, 9);
    // The command bar is drawn last.
    ASSERT_TRUE(session.waitUntil([&] {
        return headerNames(session, "C:\\") && session.find("[DRIVES]").has_value();
    })) << session.dump();
}

// Many clicks on a cell that does nothing, many keys that do nothing, and the garbled
// sequences, in one burst.
std::string burst(int row, int column) {
    std::string bytes;
    std::string at = ";" + std::to_string(column) + ";" + std::to_string(row);
    for (int count = 0; count < 2000; ++count) bytes += "\x1b[<0" + at + "M\x1b[<0" + at + "m";
    bytes += std::string(2000, '7');  // a letter would pick its drive at the drive screen
    bytes += Garbled;
    return bytes;
}

TEST(ProcessEndToEnd, TheTerminalClosedUnderItEndsItWithinASecond) {
    struct Case {
        const char* where;
        bool atPanel;
        std::vector<int> ignored;  // signals started ignored
        int status;
    };
    const Case cases[] = {
        {"drive screen", false, {}, 128 + SIGHUP},
        {"panel", true, {}, 128 + SIGHUP},
        {"drive screen, hangup ignored", false, {SIGHUP}, 0},
        {"panel, hangup ignored", true, {SIGHUP}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.where);
        TempTree tree;
        tree.file("readme.txt", "hello\n");
        PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns, {}, {}, test.ignored);
        if (test.atPanel) {
            openDriveC(session);
        } else {
            ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); }));
        }
        auto closed = std::chrono::steady_clock::now();
        session.hangUp();
        std::optional<int> status = session.waitExit(5s);
        EXPECT_LT(std::chrono::steady_clock::now() - closed, 1s);
        EXPECT_EQ(status, test.status);
    }
}

TEST(ProcessEndToEnd, NamesWithEscapeSequencesNeverReachTheTerminalRaw) {
    TempTree tree;
    // A title change, a cursor report request and a screen clear, each as a name.
    const std::string sequences[] = {"\x1b]2;Q-TITLE\x07", "\x1b[6n", "\x1b[2J\x1b[3J"};
    for (const std::string& sequence : sequences) tree.file("a" + sequence + "b.txt", "x");
    tree.file("ctl\x01\x02\x7f\xff.txt", "x");
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); }));
    std::size_t start = session.output().size();
    openDriveC(session);
    stillScreen(session);
    std::string shown = session.output().substr(start);
    for (const std::string& sequence : sequences)
        EXPECT_EQ(shown.find(sequence), std::string::npos) << ::testing::PrintToString(sequence);
    EXPECT_EQ(shown.find('\x01'), std::string::npos);
    EXPECT_EQ(shown.find('\x7f'), std::string::npos);
    EXPECT_EQ(session.text(1, 20, 25), "C:\\ 4 FILES/DIRECTORIES. ") << session.dump();
}

TEST(ProcessEndToEnd, AResizeStormEndsWithTheScreenRedrawnAtTheLastSize) {
    TempTree tree;
    tree.file("readme.txt", "hello\n");
    tree.directory("docs");
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    openDriveC(session);
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "README.TXT").has_value(); }));
    const std::string panel = stillScreen(session);

    const std::pair<int, int> sizes[] = {{24, 80}, {100, 200}, {1, 1},   {60, 79},
                                         {61, 81}, {10, 300},  {59, 80}, {200, 40}};
    for (int step = 0; step < 400; ++step) {
        auto [rows, columns] = sizes[step % std::size(sizes)];
        session.resize(rows, columns);
        if (step % 50 == 0) settle(session, 20ms);
    }
    session.resize(30, Columns);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("this terminal is 80x30").has_value();
    })) << session.dump();
    for (int step = 0; step < 400; ++step) {
        auto [rows, columns] = sizes[(step * 3) % std::size(sizes)];
        session.resize(rows, columns);
    }
    session.resize(Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return session.dump() == panel; })) << session.dump();

    // Nothing was lost on the way: the panel still takes a click.
    settle(session);
    auto readme = panelCell(session, "README.TXT");
    ASSERT_TRUE(readme);
    session.click(10, 40, RightButton);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
}

TEST(ProcessEndToEnd, FloodsAtTheDriveScreenAndThePanelChangeNothing) {
    TempTree tree;
    tree.file("readme.txt", "hello\n");
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); }));
    const std::string driveScreen = stillScreen(session);
    session.send(burst(5, 5));  // a blank corner of the drive screen
    settle(session, 1500ms);
    EXPECT_EQ(session.dump(), driveScreen);

    session.click(18, 9);
    ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "README.TXT").has_value(); }))
        << session.dump();
    const std::string panel = stillScreen(session);
    session.send(burst(40, 40));  // below the panel's entries and commands
    settle(session, 1500ms);
    EXPECT_EQ(session.dump(), panel);

    session.click(10, 40, RightButton);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.click(10, 40, RightButton);
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    expectRestored(session);
}

TEST(ProcessEndToEnd, APasteWithGarbledSequencesAtTheLineInputTypesOnlyItsText) {
    TempTree tree;
    char name[16];
    for (int number = 0; number < 300; ++number) {
        std::snprintf(name, sizeof name, "f%03d.txt", number);
        tree.file(name);
    }
    tree.file("keep.dat");
    tree.file("also.dat");
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); }));
    session.click(18, 9);
    ASSERT_TRUE(session.waitUntil([&] { return session.find("TOO MANY FILES!").has_value(); }))
        << session.dump();
    session.send("\x1b[200~*." + Garbled + "DA" + Garbled + "T\x1b[201~\r");
    ASSERT_TRUE(session.waitUntil([&] {
        return panelCell(session, "KEEP.DAT") && panelCell(session, "ALSO.DAT");
    })) << session.dump();
    EXPECT_FALSE(panelCell(session, "F000.TXT")) << session.dump();
}

// What a terminal may send at a wait that reads no keys: garbled sequences around plain text,
// and far more keys than the keyboard buffer holds (letters only: a space or an Enter would be
// a click of the pointer shown). The prompt stays as it was and a real click still counts.
TEST(ProcessEndToEnd, InputAtTheClickPromptWaitsForARealClick) {
    struct Case {
        const char* name;
        std::string sent;
    };
    const Case cases[] = {
        {"garbled sequences", Garbled + std::string(500, 'x') + Garbled},
        {"a megabyte paste", "\x1b[200~" + std::string(1 << 20, 'x') + "\x1b[201~"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempTree tree;
        tree.file("readme.txt", "hello\n");
        PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
        openDriveC(session);
        auto chkdsk = session.find("[CHKDSK]");
        ASSERT_TRUE(chkdsk) << session.dump();
        session.click(chkdsk->first, chkdsk->second + 2);
        ASSERT_TRUE(session.waitUntil([&] {
            return session.find("LEFT CLICK TO CONTINUE").has_value();
        })) << session.dump();
        const std::string prompt = stillScreen(session);
        session.send(test.sent);
        settle(session);
        EXPECT_EQ(stillScreen(session), prompt);
        session.click(10, 40);
        ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "README.TXT").has_value(); }))
            << session.dump();
        session.click(10, 40, RightButton);
        ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    }
}

// SIGTERM or a hangup while EDIT holds unsaved text: the text is put beside the file, the file
// is left as it was, and the program still ends by the signal.
TEST(ProcessEndToEnd, AnEndingSignalDuringEditPutsTheTextBesideTheFile) {
    struct Case {
        const char* how;
        bool hangUp;  // else SIGTERM
        int status;
    };
    const Case cases[] = {{"SIGTERM", false, 128 + SIGTERM}, {"hangup", true, 128 + SIGHUP}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.how);
        TempTree tree;
        tree.file("notes.txt", "old\n");
        PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
        ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); }));
        session.click(18, 9);
        ASSERT_TRUE(session.waitUntil([&] { return panelCell(session, "NOTES.TXT").has_value(); }))
            << session.dump();
        auto notes = panelCell(session, "NOTES.TXT");
        session.click(notes->first, notes->second);
        ASSERT_TRUE(
            session.waitUntil([&] { return session.colour(notes->first, notes->second) == 15; }));
        session.click(5, 77);  // [-EDIT-]
        ASSERT_TRUE(session.waitUntil([&] {
            return session.find("EDIT  C:\\NOTES.TXT").has_value();
        })) << session.dump();
        session.send("new ");
        ASSERT_TRUE(session.waitUntil([&] { return session.find("NOTES.TXT *").has_value(); }))
            << session.dump();
        if (test.hangUp) {
            session.hangUp();
        } else {
            kill(session.pid(), SIGTERM);
        }
        EXPECT_EQ(session.waitExit(5s), test.status);
        EXPECT_EQ(hostBytes(tree.root() / "notes.txt"), "old\n");
        EXPECT_EQ(hostBytes(tree.root() / "notes.txt.save"), "new old\n");
    }
}

}  // namespace
}  // namespace quorvex::testing
