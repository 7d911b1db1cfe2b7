// A terminal smaller than the screen is asked to grow, and to shrink back at the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include <regex>
#include <string>

#include "e2e/pty_session.h"
#include "e2e/screens.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// The emulator never acts on the size request, so this terminal stays at 40 rows until the test
// resizes it, as one that ignores the request would.
TEST(TerminalSizeEndToEnd, AnIgnoredRequestLeavesTheNoticeAndTheOldSizeIsAskedForAtTheEnd) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), 40, 100);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("Quorvex needs 80x60; this terminal is 100x40").has_value();
    })) << session.dump();
    // The request is ESC [8;rows;columns t. Only the rows are too few, so 60 is asked for and the
    // 100 columns are kept.
    std::size_t grow = session.output().find("\x1b[8;60;100t");
    EXPECT_NE(grow, std::string::npos);
    // Pointer keys meet a hidden screen once the click wait has begun: they neither move the
    // pointer nor click (here, they would open C:).
    auto settle = [&] { session.waitUntil([] { return false; }, std::chrono::milliseconds(500)); };
    settle();
    // Seven steps right from column 1 would reach column 8, the cell checked for inverse colours
    // below.
    session.send("\x1b[H");
    for (int right = 0; right < 7; ++right) session.send("\x1b[C");
    session.send("\x1b[5~\x1b[A\x1b[A\x1b[A\r");
    settle();
    session.resize(60, 100);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    // Leaves time for a late effect of the keys to show; without it the check would repeat the
    // wait that has just succeeded.
    settle();
    EXPECT_TRUE(showsDriveScreen(session)) << session.dump();
    EXPECT_FALSE(session.inverse(18, 8));
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    // The size asked for at the end is the starting 40 rows, although the terminal has 60 by now.
    std::size_t back = session.output().find("\x1b[8;40;100t");
    ASSERT_NE(back, std::string::npos);
    EXPECT_GT(back, grow);
    // Starting one past the first request makes a second one findable.
    EXPECT_EQ(session.output().find("\x1b[8;60;100t", grow + 1), std::string::npos);
    expectRestored(session);
}

TEST(TerminalSizeEndToEnd, ATerminalThatGrowsSkipsTheNoticeAndIsAskedOnlyOnce) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), 25, 80);
    // The emulator here does not act on the request; the test does, as a terminal would.
    ASSERT_TRUE(session.waitUntil(
        [&] { return session.output().find("\x1b[8;60;80t") != std::string::npos; }));
    session.resize(60, 80);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    // output() keeps every byte written, so this also catches a notice that was shown briefly and
    // then overwritten, which find() would miss.
    EXPECT_EQ(session.output().find("Quorvex needs"), std::string::npos);
    // Made smaller by hand, it is not grown back: the notice shows and nothing is asked.
    std::size_t asked = session.output().find("\x1b[8;60;80t");
    session.resize(50, 80);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("Quorvex needs 80x60; this terminal is 80x50").has_value();
    })) << session.dump();
    EXPECT_EQ(session.output().find("\x1b[8;60;80t", asked + 1), std::string::npos);
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    // The starting 25 rows are asked for, not the 50 set by hand just before.
    EXPECT_NE(session.output().find("\x1b[8;25;80t"), std::string::npos);
    expectRestored(session);
}

TEST(TerminalSizeEndToEnd, AnEndingSignalAsksForTheOldSizeToo) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), 30, 80);
    // The signal is sent while the notice still stands, so the drive screen has not been reached
    // when the program has to clean up.
    ASSERT_TRUE(session.waitUntil([&] { return session.find("Quorvex needs").has_value(); }));
    kill(session.pid(), SIGTERM);
    EXPECT_EQ(session.waitExit(), 128 + SIGTERM);
    EXPECT_NE(session.output().find("\x1b[8;30;80t"), std::string::npos);
    expectRestored(session);
}

TEST(TerminalSizeEndToEnd, ANarrowTerminalHasTheNoticeBrokenBetweenWords) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), 24, 50);
    ASSERT_TRUE(session.waitUntil([&] {
        return session.find("tmux resize-window -x 80 -y 60").has_value();
    })) << session.dump();
    // find() matches within one row only, so success means these 47 characters stand unbroken on a
    // 50-column line.
    EXPECT_TRUE(session.find("Grow it: a smaller font, xterm -geometry 80x60,").has_value())
        << session.dump();
    kill(session.pid(), SIGTERM);
    EXPECT_EQ(session.waitExit(), 128 + SIGTERM);
}

TEST(TerminalSizeEndToEnd, ALargeEnoughTerminalIsNeverAskedToChange) {
    TempTree tree;
    PtySession session(QUORVEX_BINARY, tree.root(), 60, 80);
    ASSERT_TRUE(session.waitUntil([&] { return showsDriveScreen(session); })) << session.dump();
    session.send("\x1b");
    EXPECT_EQ(session.waitExit(), 0) << session.dump();
    // The pattern takes any size, and the output is complete after waitExit(), so a request made
    // on leaving would fail the test too.
    EXPECT_FALSE(std::regex_search(session.output(), std::regex("\x1b\\[8;[0-9]+;[0-9]+t")));
}

}  // namespace
}  // namespace quorvex::testing
