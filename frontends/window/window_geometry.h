#pragma once
// Where the mode's pixels go in the window: the mode's own size, the whole factor it is
// scaled by, and the way back from a window pixel to the mouse driver's coordinates.
#include <utility>

#include "machine/pc/video_mode.h"

namespace quorvex::window {

struct ScreenGeometry {
    int width = 0;  // pixels the mode shows
    int height = 0;
    int cellWidth = 8;
    int cellHeight = 8;
    int driverWidth = 640;  // the range the mouse driver reports in
    int driverHeight = 480;
    bool operator==(const ScreenGeometry&) const = default;
};

// From the machine's table of modes; text is shown in 8x16 cells, 640x400.
ScreenGeometry screenOf(pc::VideoMode mode);

// The largest whole factor (at least 1) at which the mode fits in the space given.
int wholeScale(const ScreenGeometry& mode, int spaceWidth, int spaceHeight);

// The mode drawn centred in a window, at the largest whole factor that fits.
struct Viewport {
    int x = 0;  // window pixel of the mode's top left
    int y = 0;
    int scale = 1;
};
Viewport viewportIn(const ScreenGeometry& mode, int windowWidth, int windowHeight);

// The driver's coordinates of a window pixel, kept inside the driver's range.
std::pair<int, int> driverPixel(const ScreenGeometry& mode, const Viewport& viewport, int windowX,
                                int windowY);

// The window pixel that stands for the driver's coordinates: inside the mode pixel they fall
// on, so that driverPixel gives them back.
std::pair<int, int> windowPoint(const ScreenGeometry& mode, const Viewport& viewport, int driverX,
                                int driverY);

}  // namespace quorvex::window
