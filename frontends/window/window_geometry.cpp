#include "frontends/window/window_geometry.h"

#include <algorithm>

namespace quorvex::window {

namespace {
// Text cells are drawn with the 16-row font, as the VGA's text mode does.
constexpr int TextCellHeight = 16;

// Floor division, also for points left of or above the viewport.
int floorDivide(int value, int divisor) {
    int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}
}  // namespace

ScreenGeometry screenOf(pc::VideoMode mode) {
    pc::ModeGeometry machine = pc::geometryOf(mode);
    ScreenGeometry screen;
    screen.cellWidth = machine.cellWidth;
    // The 25-row text modes have the 8x16 font; the rest the 8x8 one.
    bool tall = mode == pc::VideoMode::Text80x25 || mode == pc::VideoMode::Text40x25;
    screen.cellHeight = tall ? TextCellHeight : machine.cellHeight;
    screen.width = machine.columns * screen.cellWidth;
    // The graphics modes show all their pixel rows, below the last text row too.
    screen.height = tall ? machine.rows * screen.cellHeight : machine.pixelHeight;
    screen.driverWidth = machine.pixelWidth;
    screen.driverHeight = machine.pixelHeight;
    return screen;
}

int wholeScale(const ScreenGeometry& mode, int spaceWidth, int spaceHeight) {
    return std::max(1, std::min(spaceWidth / mode.width, spaceHeight / mode.height));
}

Viewport viewportIn(const ScreenGeometry& mode, int windowWidth, int windowHeight) {
    Viewport viewport;
    viewport.scale = wholeScale(mode, windowWidth, windowHeight);
    viewport.x = std::max(0, (windowWidth - mode.width * viewport.scale) / 2);
    viewport.y = std::max(0, (windowHeight - mode.height * viewport.scale) / 2);
    return viewport;
}

std::pair<int, int> driverPixel(const ScreenGeometry& mode, const Viewport& viewport, int windowX,
                                int windowY) {
    int x = floorDivide(windowX - viewport.x, viewport.scale);
    int y = floorDivide(windowY - viewport.y, viewport.scale);
    x = std::clamp(x, 0, mode.width - 1) * mode.driverWidth / mode.width;
    y = std::clamp(y, 0, mode.height - 1) * mode.driverHeight / mode.height;
    return {x, y};
}

std::pair<int, int> windowPoint(const ScreenGeometry& mode, const Viewport& viewport, int driverX,
                                int driverY) {
    // The first mode pixel the driver's coordinate comes from, rounded up where a driver unit
    // spans less than a mode pixel.
    int x = (driverX * mode.width + mode.driverWidth - 1) / mode.driverWidth;
    int y = (driverY * mode.height + mode.driverHeight - 1) / mode.driverHeight;
    return {viewport.x + x * viewport.scale + viewport.scale / 2,
            viewport.y + y * viewport.scale + viewport.scale / 2};
}

}  // namespace quorvex::window
