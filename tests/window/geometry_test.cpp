/*
 * Checks the arithmetic between a window's pixels and the mouse driver's coordinates, with plain
 * numbers and no window opened. A mode gives a geometry, the geometry and the window's size give a
 * scale and a viewport, and the viewport turns window pixels into driver coordinates and back. The
 * last test carries the result on through the click wait's row and column formulas, so the chain
 * is covered from window pixel to text cell.
 */
#include <gtest/gtest.h>

#include "frontends/window/window_geometry.h"
#include "input/click_wait.h"

namespace quorvex::window {
namespace {

TEST(WindowGeometry, EachModeAtItsOwnPixelSize) {
    EXPECT_EQ(screenOf(pc::VideoMode::Grid80x60), (ScreenGeometry{640, 480, 8, 8, 640, 480}));
    EXPECT_EQ(screenOf(pc::VideoMode::Grid80x43), (ScreenGeometry{640, 350, 8, 8, 640, 350}));
    // Text is the odd one: 25 rows of 16 pixels make a picture 400 high while the driver counts
    // 200, so two picture rows share one driver row.
    EXPECT_EQ(screenOf(pc::VideoMode::Text80x25), (ScreenGeometry{640, 400, 8, 16, 640, 200}));
}

TEST(WindowGeometry, TheLargestWholeScaleThatFits) {
    ScreenGeometry grid = screenOf(pc::VideoMode::Grid80x60);
    // The tighter side decides: 1920 / 640 is 3, but 1032 / 480 is 2.15, so the scale is 2.
    EXPECT_EQ(wholeScale(grid, 1920, 1032), 2);
    EXPECT_EQ(wholeScale(grid, 3840, 2112), 4);
    EXPECT_EQ(wholeScale(grid, 1280, 960), 2);
    EXPECT_EQ(wholeScale(grid, 1279, 960), 1);
    EXPECT_EQ(wholeScale(grid, 320, 200), 1);  // never below 1
    // Scale 2 takes 1280 by 960; the 120 and 40 pixels left over are halved into borders of 60 and
    // 20.
    Viewport letterbox = viewportIn(grid, 1400, 1000);
    EXPECT_EQ(letterbox.scale, 2);
    EXPECT_EQ(letterbox.x, 60);
    EXPECT_EQ(letterbox.y, 20);
}

TEST(WindowGeometry, WindowPixelsBackToTheDriversCoordinates) {
    struct Case {
        pc::VideoMode mode;
        Viewport viewport;
        int windowX, windowY;
        int x, y;
    };
    for (Case c : {
             Case{pc::VideoMode::Grid80x60, {0, 0, 1}, 100, 174, 100, 174},
             Case{pc::VideoMode::Grid80x60, {0, 0, 2}, 201, 349, 100, 174},
             Case{pc::VideoMode::Grid80x60, {0, 0, 3}, 1919, 1439, 639, 479},
             Case{pc::VideoMode::Grid80x60, {60, 20, 2}, 10, 5, 0, 0},  // left of the picture
             Case{pc::VideoMode::Grid80x60, {60, 20, 2}, 1399, 999, 639, 479},
             Case{pc::VideoMode::Grid80x43, {0, 0, 2}, 1279, 699, 639, 349},
             Case{pc::VideoMode::Text80x25, {0, 0, 1}, 639, 399, 639, 199},
             Case{pc::VideoMode::Text80x25, {0, 0, 2}, 20, 64, 10, 16},
         }) {
        // The border comes off first, then the scale, and the result is held inside the picture:
        // 1399 - 60 is 1339, halved 669, held at 639. In text the row is halved once more, so 64
        // at scale 2 becomes 32 and then 16.
        auto pixel = driverPixel(screenOf(c.mode), c.viewport, c.windowX, c.windowY);
        EXPECT_EQ(pixel, std::pair(c.x, c.y)) << c.windowX << "," << c.windowY;
    }
}

// Where the desktop pointer is put so that it is where the driver's pointer is drawn.
TEST(WindowGeometry, TheWindowPointOfTheDriversCoordinatesLeadsBackToThem) {
    for (pc::VideoMode mode :
         {pc::VideoMode::Grid80x60, pc::VideoMode::Grid80x43, pc::VideoMode::Text80x25}) {
        ScreenGeometry geometry = screenOf(mode);
        for (Viewport view : {Viewport{0, 0, 1}, Viewport{60, 20, 2}, Viewport{3, 0, 3}}) {
            for (auto [x, y] : {std::pair{0, 0}, {320, 100}, {639, geometry.driverHeight - 1}}) {
                auto [windowX, windowY] = windowPoint(geometry, view, x, y);
                EXPECT_EQ(driverPixel(geometry, view, windowX, windowY), std::pair(x, y))
                    << x << "," << y << " at scale " << view.scale;
            }
        }
    }
}

TEST(WindowGeometry, RealPixelsMeetTheClickRowBands) {
    // At every scale the window's pixel rows map onto the mode's rows one to one, so the row
    // bands of 22, 43 and 61 are where the click wait's formula puts them.
    ScreenGeometry grid = screenOf(pc::VideoMode::Grid80x60);
    for (int scale : {1, 2, 3}) {
        Viewport view{0, 0, scale};
        for (auto [y, row] : {std::pair{168, 22},
                              {174, 22},
                              {175, 23},
                              {167, 21},
                              {334, 42},
                              {335, 43},
                              {341, 43},
                              {342, 44},
                              {477, 60},
                              {478, 61},
                              {479, 61}}) {
            // Takes the last window pixel of the enlarged block, where a rounding error would
            // show: y 174 at scale 3 is 524, and 524 / 3 is 174 again.
            auto pixel = driverPixel(grid, view, 100 * scale + scale - 1, y * scale + scale - 1);
            EXPECT_EQ(rowFromPixel(pixel.second), row) << "y " << y << " scale " << scale;
            EXPECT_EQ(columnFromPixel(pixel.first), 13);
        }
    }
}

}  // namespace
}  // namespace quorvex::window
