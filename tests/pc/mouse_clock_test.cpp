#include <gtest/gtest.h>

#include "machine/pc/clock.h"
#include "machine/pc/mouse.h"

namespace quorvex::pc {
namespace {

TEST(MouseDriver, CellBecomesThePixelAtItsCentreInEveryMode) {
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
        MouseDriver mouse(video);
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
    MouseDriver mouse(video);
    mouse.press(button::Left);
    EXPECT_EQ(mouse.query().buttons, 1);
    EXPECT_EQ(mouse.query().buttons, 1);  // still held
    mouse.release(button::Left);
    EXPECT_EQ(mouse.query().buttons, 0);
    mouse.press(button::Right);
    mouse.release(button::Right);  // both between two queries
    EXPECT_EQ(mouse.query().buttons, 2);
    EXPECT_EQ(mouse.query().buttons, 0);
    mouse.press(button::Left);
    mouse.press(button::Middle);
    mouse.release(0);  // releases every button
    EXPECT_EQ(mouse.query().buttons, 5);
    EXPECT_EQ(mouse.query().buttons, 0);
}

TEST(MouseDriver, PixelsClampToTheModeInForce) {
    VideoMemory video;
    video.setMode(VideoMode::Grid80x60);
    MouseDriver mouse(video);
    mouse.moveToPixel(900, 900);
    MouseStatus status = mouse.query();
    EXPECT_EQ(status.x, 639);
    EXPECT_EQ(status.y, 479);
}

TEST(VirtualClock, GoesBackToZeroAtMidnightWithHundredths) {
    VirtualClock clock(86399.5);
    EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 86399.5);
    clock.advance(740);
    EXPECT_NEAR(clock.secondsSinceMidnight(), 0.24, 1e-9);
    EXPECT_EQ(clock.milliseconds(), 740);
}

TEST(HostClock, TimeOfDayIsWithinADay) {
    HostClock clock;
    double seconds = clock.secondsSinceMidnight();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 86400.0);
    EXPECT_LE(clock.milliseconds(), clock.milliseconds());
}

}  // namespace
}  // namespace quorvex::pc
