// INT 33h over the machine's own mouse driver, in the pixels of the mode in force.
#include <algorithm>

#include "machine/pc/bios/bios.h"

namespace quorvex::pc {

namespace {
constexpr std::uint16_t Installed = 0xFFFF;
constexpr std::uint16_t TwoButtons = 2;
}  // namespace

// The whole of AX selects the function, and one not listed here leaves the registers as they came.
// The range set by functions 7 and 8 lives in the four mouseMin/mouseMax fields and narrows only
// the positions reported back; the driver is not told of it.
void Bios::mouse(Registers& r) {
    MouseDriver& driver = host_.mouse();
    VideoMemory& video = host_.video();
    switch (r.ax()) {
        case 0x0000:
        case 0x0021:
            while (driver.pointerVisible()) driver.hide();
            driver.centre();
            mouseMinX_ = mouseMinY_ = 0;
            // Bounds are inclusive, so a width of 640 gives 639.
            mouseMaxX_ = video.pixelWidth() - 1;
            mouseMaxY_ = video.pixelHeight() - 1;
            r.setAx(Installed);
            r.setBx(TwoButtons);
            return;
        case 0x0001:
            // Show and hide pass on only a change, so a second show while the pointer is visible
            // does not reach the driver.
            if (!driver.pointerVisible()) driver.show();
            return;
        case 0x0002:
            if (driver.pointerVisible()) driver.hide();
            return;
        case 0x0003: {
            // Pending input is taken first, so a program that polls in a loop sees the mouse move.
            host_.keepAlive();
            MouseStatus status = driver.query();
            r.setBx(static_cast<std::uint16_t>(status.buttons));
            r.setCx(static_cast<std::uint16_t>(std::clamp(status.x, mouseMinX_, mouseMaxX_)));
            r.setDx(static_cast<std::uint16_t>(std::clamp(status.y, mouseMinY_, mouseMaxY_)));
            return;
        }
        case 0x0005:    // the button's presses since the last ask, and where
        case 0x0006: {  // its releases: the driver keeps no counts, so one when it is so now
            bool presses = r.ax() == 0x0005;
            host_.keepAlive();
            MouseStatus status = driver.query();
            // BX picks the button's bit: 1 tests mask 2, and 2 or more tests mask 4.
            bool down = (status.buttons & (1 << std::min<int>(r.bx(), 2))) != 0;
            r.setAx(static_cast<std::uint16_t>(status.buttons));
            // While the button is held, function 5 answers 1 and function 6 answers 0; once it is
            // up, the other way round.
            r.setBx(down == presses ? 1 : 0);
            r.setCx(static_cast<std::uint16_t>(std::clamp(status.x, mouseMinX_, mouseMaxX_)));
            r.setDx(static_cast<std::uint16_t>(std::clamp(status.y, mouseMinY_, mouseMaxY_)));
            return;
        }
        case 0x0004:
            driver.moveToPixel(std::clamp<int>(r.cx(), 0, video.pixelWidth() - 1),
                               std::clamp<int>(r.dx(), 0, video.pixelHeight() - 1));
            return;
        case 0x0007:
            // A program may give the ends in either order: CX 500 with DX 100 becomes 100 to 500.
            // std::clamp needs the lower bound not to exceed the upper.
            mouseMinX_ = std::min(r.cx(), r.dx());
            mouseMaxX_ = std::max(r.cx(), r.dx());
            return;
        case 0x0008:
            mouseMinY_ = std::min(r.cx(), r.dx());
            mouseMaxY_ = std::max(r.cx(), r.dx());
            return;
        case 0x000B:  // no motion counted
            r.setCx(0);
            r.setDx(0);
            return;
        case 0x0024:  // version 8.0, a PS/2 mouse
            r.setBx(0x0800);
            r.setCx(0x0400);
            return;
        default:
            return;
    }
}

}  // namespace quorvex::pc
