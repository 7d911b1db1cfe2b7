// The real program in a real (emulated) terminal: what a person sees and does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

constexpr int Rows = 60;
constexpr int Columns = 80;
constexpr int LeftButton = 0;
constexpr int RightButton = 2;
constexpr int LightGreen = 10;
constexpr int LightMagenta = 13;
constexpr int BrightWhite = 15;

// The number of entries the panel's header counts ("C:\DOCS 4 FILES/DIRECTORIES.").
int headerCount(const PtySession& session) {
    std::string header = session.row(1);
    std::size_t words = header.find(" FILES/DIRECTORIES.");
    std::size_t start = header.rfind(' ', words - 1);
    return std::stoi(header.substr(start + 1, words - start - 1));
}

TEST(TerminalEndToEnd, BrowseTagResetAndLeave) {
    TempTree tree;
    tree.file("docs/one.txt", "first\n");
    tree.file("docs/two.txt", "second\n");
    tree.file("readme.txt", "hello\n");
    tree.file("notes.md", "notes\n");
    tree.directory("src");
    // Entries that hang or crash a careless directory read.
    ASSERT_EQ(mkfifo((tree.root() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("nowhere", tree.root() / "broken");
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);

    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    EXPECT_GT(session.properties().mouseMode, 0);
    EXPECT_TRUE(session.properties().alternateScreen);
    EXPECT_FALSE(session.properties().cursorVisible);

    session.click(18, 9);  // [C]
    // The whole panel: a frame may arrive in several reads.
    ASSERT_TRUE(session.waitUntil([&] {
        return headerNames(session, "C:\\") && panelCell(session, "README.TXT") &&
               panelCell(session, "[SRC]");
    })) << session.dump();
    auto docs = panelCell(session, "[DOCS]");
    auto readme = panelCell(session, "README.TXT");
    ASSERT_TRUE(docs && readme && panelCell(session, "[SRC]") && panelCell(session, "NOTES.MD") &&
                panelCell(session, "PIPE"))
        << session.dump();
    EXPECT_EQ(session.colour(docs->first, docs->second), LightMagenta);
    EXPECT_EQ(session.colour(readme->first, readme->second), LightGreen);

    session.click(docs->first, docs->second + 2);
    ASSERT_TRUE(session.waitUntil([&] {
        return headerNames(session, "C:\\DOCS") && panelCell(session, "ONE.TXT");
    })) << session.dump();
    auto one = panelCell(session, "ONE.TXT");
    ASSERT_TRUE(one);
    EXPECT_EQ(session.colour(one->first, one->second), LightGreen);

    session.click(one->first, one->second);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.colour(one->first, one->second) == BrightWhite;
    })) << session.dump();

    int entries = headerCount(session);
    int actionRow = 4 + (entries + 5) / 6;
    EXPECT_EQ(session.text(actionRow + 2, 65, 8), "[RESET-]") << session.dump();
    session.click(actionRow + 2, 68);
    ASSERT_TRUE(session.waitUntil([&] {
        auto cell = panelCell(session, "ONE.TXT");
        return cell && session.colour(cell->first, cell->second) == LightGreen;
    })) << session.dump();

    session.click(10, 40, RightButton);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();

    session.click(10, 40, RightButton);
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    expectRestored(session);
}

TEST(TerminalEndToEnd, TooSmallTerminalSaysSoUntilItGrows) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), 24, Columns);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("Quorvex needs 80x60; this terminal is 80x24").has_value();
    })) << session.dump();

    session.resize(Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();

    // Esc alone acts as the right button on the drive screen: the program ends.
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    expectRestored(session);
}

TEST(TerminalEndToEnd, MalformedDriveListStopsBeforeTheTerminalIsTouched) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns, {"QUORVEX_DRIVES=Q"});
    EXPECT_EQ(session.waitExit(), 2);
    // One line, named by the program as its other mistakes are.
    EXPECT_EQ(session.output(), "quorvex: QUORVEX_DRIVES: \"Q\" is not of the form X=PATH\r\n");
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << session.output();
}

TEST(TerminalEndToEnd, AWindowWithNoDisplayIsOneLineAndStatusOne) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns,
                       {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, {"--window"});
    EXPECT_EQ(session.waitExit(), 1);
    EXPECT_EQ(session.output(),
              "quorvex: cannot open a window: no display (DISPLAY is not set)\r\n");
}

TEST(TerminalEndToEnd, ClicksAndKeysOnTheSizeNoticeAreDropped) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), 24, Columns);
    // A resize that still leaves the notice, then one to the full size: what was sent before
    // has been read by the time the notice names the new size.
    auto growBack = [&] {
        session.resize(30, Columns);
        ASSERT_TRUE(session.waitUntil([&] {
            return session.find("this terminal is 80x30").has_value();
        })) << session.dump();
        session.resize(Rows, Columns);
        ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    };
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("Quorvex needs 80x60; this terminal is 80x24").has_value();
    })) << session.dump();
    session.click(18, 9);  // where [C] stands on the hidden drive screen
    ASSERT_NO_FATAL_FAILURE(growBack());

    // The keys the waiting drive screen acts on (C's letter, Tab, the help) are dropped too.
    session.resize(24, Columns);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("this terminal is 80x24").has_value();
    })) << session.dump();
    session.send("c\t?\x1bOP");
    ASSERT_NO_FATAL_FAILURE(growBack());

    // Still at the drive screen, where a right click leaves.
    session.click(10, 40, RightButton);
    EXPECT_EQ(session.waitExit(std::chrono::seconds(5)), 0) << session.dump();
}

TEST(TerminalEndToEnd, MalformedSequencesAreNotKeys) {
    TempTree tree;
    tree.file("readme.txt", "hello\n");
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    // Each would end the program at the drive screen if its Esc were taken as the Esc key.
    session.send("\x1b[<0;-5;-5M\x1b[<0;9;18;1M\x1b[1 ;2A\x1b[?25$p\x1b[<0;9:18M");
    session.click(18, 9);  // [C]
    ASSERT_TRUE(session.waitUntil([&] {
        return headerNames(session, "C:\\") && panelCell(session, "README.TXT");
    })) << session.dump();
}

// Ctrl+C reaches the program as its key: at the shell it ends it the ordinary way.
TEST(TerminalEndToEnd, ControlCAtTheShellEndsItTheOrdinaryWay) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.send("\x03");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    expectRestored(session);
}

// Every signal whose default action ends the process ends it the same way, the terminal
// given back first.
TEST(TerminalEndToEnd, EndingSignalsRestoreTheTerminal) {
    for (int signalNumber :
         {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGUSR1, SIGUSR2,
          SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGSEGV, SIGABRT, SIGRTMIN + 1}) {
        SCOPED_TRACE(strsignal(signalNumber));
        TempTree tree;
        PtySession session(QUORVEX_BINARY, tree.root(), Rows, Columns);
        ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
        kill(session.pid(), signalNumber);
        std::optional<int> status = session.waitExit();
        // Under a sanitizer a fault signal is reported, and the report ends the program its
        // own way.
        bool faultSignal = signalNumber == SIGSEGV || signalNumber == SIGABRT;
        if (faultSignal) {
            EXPECT_TRUE(status && *status != 0);
        } else {
            EXPECT_EQ(status, 128 + signalNumber);
        }
        expectRestored(session);
    }
}

}  // namespace
}  // namespace quorvex::testing
