#pragma once
// The video memory drawn as the VGA shows it: each cell's glyph in its colour on black, at
// the mode's own pixel size (in the graphics mode its pixels through the palette), and the text
// cursor where a program shows it; and the mouse driver's pointer drawn on top.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "frontends/window/code_page_font.h"
#include "frontends/window/window_geometry.h"
#include "machine/pc/video.h"

namespace quorvex::window {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class FrameRenderer {
  public:
    // Loads the fonts; throws std::runtime_error when one is missing.
    FrameRenderer();

    const CodePageFont& font(int cellHeight) const { return cellHeight == 8 ? small_ : tall_; }
    void render(const pc::VideoMemory& video, Frame& frame) const;

  private:
    void drawCell(const pc::VideoMemory& video, const ScreenGeometry& mode, int row, int column,
                  Frame& frame) const;
    void drawPixels(const pc::VideoMemory& video, Frame& frame) const;
    void drawCursor(const pc::VideoMemory& video, const ScreenGeometry& mode, Frame& frame) const;

    CodePageFont small_;  // 8x8 cells
    CodePageFont tall_;   // 8x16 cells
};

// The driver's pointer at `pixel` (the driver's coordinates) over a frame of `mode`: an arrow
// in the graphics modes, the cell under it in swapped colours in text.
void drawPointer(const ScreenGeometry& mode, std::pair<int, int> pixel, Frame& frame);

}  // namespace quorvex::window
