/*
 * Checks the mouse driver, which turns the host's mouse reports and some keys into a pointer
 * position and button presses, and the clocks beside it. A program can read the driver in two
 * ways: query() gives the position and buttons at this moment, and takePress() hands out queued
 * presses one by one. Queued presses depend on shared state: screenShown() tells the driver which
 * screen the user sees, and takePress() compares that with the screen now in video memory. The
 * tests drive time by hand through a VirtualClock, so the stamps on presses are exact.
 */
#include <gtest/gtest.h>

#include <optional>

#include "machine/pc/clock.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/mouse.h"

namespace quorvex::pc {
namespace {

TEST(MouseDriver, CellBecomesThePixelAtItsCentreInEveryMode) {
    // A cell is 8 by 8 pixels in all three modes, so its centre is (n - 1) * 8 + 4: column 80
    // gives 636, and row 43 gives 340.
    struct Case {
        VideoMode mode;
        int row, column, x, y;
    } cases[] = {
        {VideoMode::Grid80x60, 1, 1, 4, 4},       {VideoMode::Grid80x60, 60, 80, 636, 476},
        {VideoMode::Grid80x60, 22, 10, 76, 172},  {VideoMode::Grid80x43, 43, 1, 4, 340},
        {VideoMode::Text80x25, 25, 80, 636, 196},
    };
    for (const Case& c : cases) {
        VideoMemory video;
        video.setMode(c.mode);
        VirtualClock clock;
        MouseDriver mouse(video, clock);
        mouse.moveToCell(c.row, c.column);
        MouseStatus status = mouse.query();
        EXPECT_EQ(status.x, c.x) << c.row << "," << c.column;
        EXPECT_EQ(status.y, c.y) << c.row << "," << c.column;
        EXPECT_EQ(mouse.pointerRow(), c.row);
        EXPECT_EQ(mouse.pointerColumn(), c.column);
    }
}

TEST(MouseDriver, ButtonsHeldFromPressToReleaseAndShortClicksLatched) {
    VideoMemory video;
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    mouse.press(button::Left);
    EXPECT_EQ(mouse.query().buttons, 1);
    EXPECT_EQ(mouse.query().buttons, 1);  // still held
    mouse.release(button::Left);
    EXPECT_EQ(mouse.query().buttons, 0);
    mouse.press(button::Right);
    mouse.release(button::Right);  // both between two queries
    // The click was over before anyone asked, so query() reports it from a latch and clears the
    // latch; the next query gives 0.
    EXPECT_EQ(mouse.query().buttons, 2);
    EXPECT_EQ(mouse.query().buttons, 0);
    mouse.press(button::Left);
    mouse.press(button::Middle);
    mouse.release(0);  // releases every button
    // Left is 1 and middle is 4, so the two latched together read 5.
    EXPECT_EQ(mouse.query().buttons, 5);
    EXPECT_EQ(mouse.query().buttons, 0);
}

TEST(MouseDriver, PressesLetGoBeforeAWaitAreForgottenAndHeldButtonsStay) {
    VideoMemory video;
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    mouse.press(button::Right);
    mouse.release(button::Right);
    mouse.press(button::Left);
    EXPECT_TRUE(mouse.pressWaiting());
    // Drops the finished right click, and the left press no longer counts as waiting; the left
    // button is still down, so query() goes on reporting it.
    mouse.forgetReleasedPresses();
    EXPECT_FALSE(mouse.pressWaiting());
    EXPECT_EQ(mouse.query().buttons, 1);
    // Gives the full set of buttons down at this moment, so a button missing from it counts as
    // released.
    mouse.reportButtonsDown(0);  // the left button's release was lost
    EXPECT_EQ(mouse.query().buttons, 0);
}

TEST(MouseDriver, PixelsClampToTheModeInForce) {
    VideoMemory video;
    video.setMode(VideoMode::Grid80x60);
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    mouse.moveToPixel(900, 900);
    MouseStatus status = mouse.query();
    // Pixels count from 0, so the last one of a 640 by 480 mode is 639, 479.
    EXPECT_EQ(status.x, 639);
    EXPECT_EQ(status.y, 479);
}

TEST(MouseDriver, AModeSetPutsThePointerInTheMiddleOfTheScreen) {
    struct Case {
        VideoMode mode;
        // The middle is half the mode's pixels, and the cell follows from it: y 175 of 350 lies in
        // row 175 / 8 + 1 = 22, and x 320 in column 41.
        int x, y, row;
    } cases[] = {{VideoMode::Grid80x60, 320, 240, 31},
                 {VideoMode::Grid80x43, 320, 175, 22},
                 {VideoMode::Text80x25, 320, 100, 13}};
    for (const Case& c : cases) {
        VideoMemory video;
        VirtualClock clock;
        MouseDriver mouse(video, clock);
        // Must be registered before setMode() below, since this callback is what centres the
        // pointer.
        video.onModeSet([&] { mouse.centre(); });
        // Starts away from the middle, so that the mode set has something to change.
        mouse.moveToPixel(639, 199);
        video.setMode(c.mode);
        PointerView pointer = mouse.view();
        EXPECT_EQ(pointer.x, c.x);
        EXPECT_EQ(pointer.y, c.y);
        EXPECT_EQ(pointer.row, c.row);
        EXPECT_EQ(pointer.column, 41);
        EXPECT_FALSE(pointer.movedByKeys);
    }
}

TEST(MouseDriver, KeysMoveAShownPointerByCellsWithinTheMode) {
    struct Case {
        const char* name;
        std::string key;
        int fromRow, fromColumn, row, column;
    } cases[] = {
        {"up", extendedKey(scan::Up), 31, 41, 30, 41},
        {"down", extendedKey(scan::Down), 31, 41, 32, 41},
        {"left", extendedKey(scan::Left), 31, 41, 31, 40},
        {"right", extendedKey(scan::Right), 31, 41, 31, 42},
        {"page up", extendedKey(scan::PageUp), 31, 41, 21, 41},
        {"page down", extendedKey(scan::PageDown), 31, 41, 41, 41},
        {"home", extendedKey(scan::Home), 31, 41, 31, 1},
        {"end", extendedKey(scan::End), 31, 41, 31, 80},
        {"up at the top", extendedKey(scan::Up), 1, 5, 1, 5},
        {"left at the edge", extendedKey(scan::Left), 7, 1, 7, 1},
        {"right at the edge", extendedKey(scan::Right), 7, 80, 7, 80},
        {"page up near the top", extendedKey(scan::PageUp), 4, 9, 1, 9},
        {"page down near the bottom", extendedKey(scan::PageDown), 55, 9, 60, 9},
    };
    // Page keys move ten rows and stop at the edge: from row 4 up gives 1, from row 55 down gives
    // 60. Home and End change the column alone. A key that cannot move the pointer any further is
    // still taken, so it does not reach the program.
    for (const Case& c : cases) {
        VideoMemory video;
        video.setMode(VideoMode::Grid80x60);
        VirtualClock clock;
        MouseDriver mouse(video, clock);
        // Without this the pointer is hidden and takeKey() refuses the keys.
        mouse.show();
        mouse.moveToCell(c.fromRow, c.fromColumn);
        EXPECT_TRUE(mouse.takeKey(c.key)) << c.name;
        PointerView pointer = mouse.view();
        EXPECT_EQ(pointer.row, c.row) << c.name;
        EXPECT_EQ(pointer.column, c.column) << c.name;
        EXPECT_TRUE(pointer.movedByKeys) << c.name;
        EXPECT_EQ(mouse.query().buttons, 0) << c.name;
    }
}

// Enter and the space bar click only where the keys put the pointer: after a mouse report
// the user sees no pointer of the driver's, and a key would click there unseen.
TEST(MouseDriver, EnterAndSpaceClickOnlyWhereTheKeysPutThePointer) {
    VideoMemory video;
    video.setMode(VideoMode::Grid80x43);
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    mouse.show();
    for (std::string key : {"\r", " "}) {
        mouse.moveToCell(43, 79);  // the host's pointer
        EXPECT_FALSE(mouse.takeKey(key)) << "after a mouse report";
        EXPECT_EQ(mouse.query().buttons, 0);
        // One step from column 79 to 80 hands the pointer to the keys, so the same key that was
        // refused above now clicks, at x 636 and y 340. The next round's moveToCell() takes that
        // right away again.
        EXPECT_TRUE(mouse.takeKey(extendedKey(scan::Right)));
        EXPECT_TRUE(mouse.takeKey(key));
        MouseStatus status = mouse.query();
        EXPECT_EQ(status.buttons, button::Left);
        EXPECT_EQ(status.x, 636);
        EXPECT_EQ(status.y, 340);
        EXPECT_EQ(mouse.query().buttons, 0);  // released at once
    }
}

// Presses wait in the order they were made, each stamped with the screen shown; a click wait
// takes those of the screen in video memory and drops the others on the way.
TEST(MouseDriver, PressesAreTakenInOrderOnlyOnTheScreenTheyWereMadeOn) {
    VideoMemory video;
    video.setMode(VideoMode::Grid80x60);
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    auto click = [&](int row, int column) {
        mouse.moveToCell(row, column);
        mouse.press(button::Left);
        mouse.release(button::Left);
        // Spaces the clicks out, so that the first is stamped 0 and the second 100.
        clock.advance(100);
    };
    // Needed before the clicks: a press is stamped with the screen last reported here, which can
    // lag behind video memory.
    mouse.screenShown(video.screen());
    click(3, 2);
    click(3, 15);
    video.setCell(3, 2, Cell{'A', 15});  // re-coloured: the same screen
    std::optional<Press> first = mouse.takePress();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->atMs, 0);
    EXPECT_EQ(first->x, 12);
    std::optional<Press> second = mouse.takePress();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->atMs, 100);
    EXPECT_EQ(second->x, 116);
    EXPECT_FALSE(mouse.takePress().has_value());

    click(4, 2);  // still made on the screen shown before the clear
    video.clear();
    mouse.screenShown(video.screen());
    click(5, 2);
    std::optional<Press> after = mouse.takePress();
    ASSERT_TRUE(after.has_value());
    // Row 5 has its centre at y 36; row 4 would have given 28.
    EXPECT_EQ(after->y, 36) << "the press on the screen gone is dropped";
    EXPECT_FALSE(mouse.pressWaiting());

    // A screen drawn again as it was takes the presses made on it.
    std::uint64_t panel = video.screen();
    click(6, 2);
    video.clear();
    // clear() began a new screen, which would have dropped the press; taking up the old number
    // again makes its stamp match.
    video.resumeScreen(panel);
    EXPECT_TRUE(mouse.takePress().has_value());
}

TEST(MouseDriver, AHeldButtonPressesAgainOnlyOnItsOwnScreenAndChordsAreOnePress) {
    VideoMemory video;
    video.setMode(VideoMode::Grid80x60);
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    mouse.screenShown(video.screen());
    mouse.press(button::Left);
    mouse.press(button::Right);  // before the first was taken: one press of both
    std::optional<Press> chord = mouse.takePress();
    ASSERT_TRUE(chord.has_value());
    // Left 1 and right 2 make 3.
    EXPECT_EQ(chord->buttons, 3);
    clock.advance(500);
    std::optional<Press> again = mouse.takePress();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->buttons, 3);
    // The buttons were never let go, so this is a repeat, stamped with the time it is taken and
    // not with that of the first press.
    EXPECT_EQ(again->atMs, 500);
    video.clear();
    EXPECT_FALSE(mouse.takePress().has_value()) << "held since a press on a screen gone";
    // Lets go of both buttons held since the old screen; the new screen is then reported so that
    // the presses below belong to it.
    mouse.release(0);
    mouse.screenShown(video.screen());
    mouse.press(button::Left);
    mouse.release(button::Left);
    // The release in between keeps the two presses apart in the queue, though neither has been
    // taken yet.
    mouse.press(button::Left);  // a second click, not a chord
    EXPECT_EQ(mouse.takePress()->buttons, 1);
    EXPECT_EQ(mouse.takePress()->buttons, 1);
}

TEST(MouseDriver, KeysBelongToTheProgramWhileThePointerIsHiddenOrAreNotPointerKeys) {
    VideoMemory video;
    video.setMode(VideoMode::Grid80x60);
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    for (std::string key : {extendedKey(scan::Up), std::string("\r"), std::string(" ")})
        EXPECT_FALSE(mouse.takeKey(key));
    // Row 31 is the middle of 60 rows, where the pointer started: a refused key leaves it alone.
    EXPECT_EQ(mouse.view().row, 31);
    EXPECT_EQ(mouse.query().buttons, 0);
    // From here the pointer is shown, so what decides is the key itself: Escape, letters, F1 and
    // Delete are left to the program.
    mouse.show();
    for (std::string key :
         {std::string("\x1b"), std::string("a"), extendedKey(scan::F1), extendedKey(scan::Delete)})
        EXPECT_FALSE(mouse.takeKey(key));
    EXPECT_EQ(mouse.query().buttons, 0);
    // Hiding the pointer gives the arrow keys back to the program at once.
    mouse.hide();
    EXPECT_FALSE(mouse.takeKey(extendedKey(scan::Down)));
    EXPECT_EQ(mouse.view().row, 31);
}

TEST(MouseDriver, TheHostsPointerTakesOverFromTheKeys) {
    VideoMemory video;
    video.setMode(VideoMode::Grid80x60);
    VirtualClock clock;
    MouseDriver mouse(video, clock);
    mouse.show();
    // Puts the pointer under the keys first, so that the mouse report below has a state to end.
    mouse.takeKey(extendedKey(scan::Up));
    EXPECT_TRUE(mouse.view().movedByKeys);
    mouse.moveToCell(5, 5);
    EXPECT_FALSE(mouse.view().movedByKeys);
}

TEST(VirtualClock, GoesBackToZeroAtMidnightWithHundredths) {
    VirtualClock clock(86399.5);
    EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 86399.5);
    clock.advance(740);
    // 86399.5 + 0.74 is 86400.24, which wraps to 0.24 of the new day; milliseconds() counts on
    // from the start and does not wrap.
    EXPECT_NEAR(clock.secondsSinceMidnight(), 0.24, 1e-9);
    EXPECT_EQ(clock.milliseconds(), 740);
}

TEST(HostClock, TimeOfDayIsWithinADay) {
    HostClock clock;
    double seconds = clock.secondsSinceMidnight();
    EXPECT_GE(seconds, 0.0);
    // The bound is strict, because 86400 would already be midnight of the next day, which reads 0.
    EXPECT_LT(seconds, 86400.0);
    EXPECT_LE(clock.milliseconds(), clock.milliseconds());
}

}  // namespace
}  // namespace quorvex::pc
