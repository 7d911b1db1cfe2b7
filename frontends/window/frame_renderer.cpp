#include "frontends/window/frame_renderer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "frontends/window/vga_palette.h"

namespace quorvex::window {

namespace {

constexpr int GlyphWidth = 8;  // the fonts' glyphs

// The graphics modes' pointer: an arrow with its hot spot at the tip; 'X' is the black edge,
// '.' the white inside.
constexpr std::array<std::string_view, 17> Arrow = {
    "X          ", "XX         ", "X.X        ", "X..X       ", "X...X      ", "X....X     ",
    "X.....X    ", "X......X   ", "X.......X  ", "X........X ", "X.....XXXXX", "X..X..X    ",
    "X.X X..X   ", "XX  X..X   ", "X    X..X  ", "     X..X  ", "      XX   ",
};
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Black = 0x000000;
// In text the pointer is the cell under it in swapped colours, as the driver draws it.
constexpr std::uint8_t InvertMask = 7;

void drawArrow(int tipX, int tipY, Frame& frame) {
    for (int y = 0; y < static_cast<int>(Arrow.size()); ++y) {
        for (int x = 0; x < static_cast<int>(Arrow[static_cast<std::size_t>(y)].size()); ++x) {
            char mark = Arrow[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            int pixelX = tipX + x;
            int pixelY = tipY + y;
            // Only the right and bottom edges need a test: drawPointer clamps the tip into the
            // frame and the arrow extends right and down from it.
            if (mark == ' ' || pixelX >= frame.width || pixelY >= frame.height) continue;
            frame.pixels[static_cast<std::size_t>(pixelY * frame.width + pixelX)] =
                mark == 'X' ? Black : White;
        }
    }
}

// The colour number of a palette colour (black for any other).
std::uint8_t colourNumber(std::uint32_t rgb) {
    auto found = std::find(VgaPalette.begin(), VgaPalette.end(), rgb);
    return static_cast<std::uint8_t>(found == VgaPalette.end() ? 0 : found - VgaPalette.begin());
}

void invertCell(const ScreenGeometry& mode, int column, int row, Frame& frame) {
    for (int y = row * mode.cellHeight; y < (row + 1) * mode.cellHeight; ++y) {
        for (int x = column * mode.cellWidth; x < (column + 1) * mode.cellWidth; ++x) {
            std::uint32_t& pixel = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
            // The pixel's colour number is found again from its RGB value, then its low three bits
            // flip while the brightness bit stays: ink 7 becomes 0, ink 15 becomes 8 and the black
            // ground becomes 7.
            pixel = VgaPalette[colourNumber(pixel) ^ InvertMask];
        }
    }
}

}  // namespace

FrameRenderer::FrameRenderer() : small_(CodePageFont::load(8)), tall_(CodePageFont::load(16)) {}

void FrameRenderer::drawCell(const pc::VideoMemory& video, const ScreenGeometry& mode, int row,
                             int column, Frame& frame) const {
    pc::Cell cell = video.cell(row, column);
    const Glyph& glyph = font(mode.cellHeight).glyph(cell.character);
    std::uint32_t ink = VgaPalette[cell.colour & 15];
    // The attribute's high half: the background, its top bit shown as a bright one.
    std::uint32_t paper = VgaPalette[cell.colour >> 4];
    int left = (column - 1) * mode.cellWidth;
    int top = (row - 1) * mode.cellHeight;
    for (int y = 0; y < mode.cellHeight; ++y) {
        std::uint32_t* line =
            frame.pixels.data() + static_cast<std::size_t>((top + y) * frame.width + left);
        // A cell of the 40-column modes is its glyph twice as wide.
        for (int x = 0; x < mode.cellWidth; ++x)
            line[x] = glyph.lit(x * GlyphWidth / mode.cellWidth, y) ? ink : paper;
    }
}

void FrameRenderer::drawPixels(const pc::VideoMemory& video, Frame& frame) const {
    const std::vector<std::uint8_t>& pixels = video.pixels();
    for (std::size_t i = 0; i < pixels.size() && i < frame.pixels.size(); ++i)
        frame.pixels[i] = video.dac().rgb(pixels[i]);
    // What the BIOS wrote as text, its letters over the picture in the palette's colour.
    ScreenGeometry mode = screenOf(video.mode());
    for (int row = 1; row <= video.rows(); ++row) {
        for (int column = 1; column <= video.columns(); ++column) {
            pc::Cell cell = video.cell(row, column);
            if (cell.character == ' ' || cell.character == 0) continue;
            const Glyph& glyph = font(mode.cellHeight).glyph(cell.character);
            std::uint32_t ink = video.dac().rgb(cell.colour & 15);
            for (int y = 0; y < mode.cellHeight; ++y)
                for (int x = 0; x < mode.cellWidth; ++x)
                    if (glyph.lit(x, y))
                        frame.pixels[static_cast<std::size_t>(
                            ((row - 1) * mode.cellHeight + y) * frame.width +
                            (column - 1) * mode.cellWidth + x)] = ink;
        }
    }
}

void FrameRenderer::render(const pc::VideoMemory& video, Frame& frame) const {
    ScreenGeometry mode = screenOf(video.mode());
    frame.width = mode.width;
    frame.height = mode.height;
    frame.pixels.assign(static_cast<std::size_t>(mode.width * mode.height), Black);
    if (video.graphics()) {
        drawPixels(video, frame);
        return;
    }
    for (int row = 1; row <= video.rows(); ++row)
        for (int column = 1; column <= video.columns(); ++column)
            drawCell(video, mode, row, column, frame);
    if (video.cursorVisible()) drawCursor(video, mode, frame);
}

void FrameRenderer::drawCursor(const pc::VideoMemory& video, const ScreenGeometry& mode,
                               Frame& frame) const {
    // The text cursor: the cell's bottom two pixel rows, in the colour of the cell's text.
    int column = std::min(video.cursorColumn(), video.columns());
    // The column was capped above, so a cursor standing past the last column is drawn in the last
    // cell.
    std::uint32_t ink = VgaPalette[video.cell(video.cursorRow(), column).colour & 15];
    int left = (column - 1) * mode.cellWidth;
    int bottom = video.cursorRow() * mode.cellHeight;
    for (int y = bottom - 2; y < bottom; ++y) {
        std::uint32_t* line =
            frame.pixels.data() + static_cast<std::size_t>(y * frame.width + left);
        std::fill(line, line + mode.cellWidth, ink);
    }
}

void drawPointer(const ScreenGeometry& mode, std::pair<int, int> pixel, Frame& frame) {
    // Multiplying before dividing keeps the integer scaling from losing the fraction early: with a
    // driver width of 640 over a 320-pixel mode, 101 becomes 50. The clamp keeps the cell or arrow
    // tip inside the frame.
    int x = std::clamp(pixel.first * mode.width / mode.driverWidth, 0, mode.width - 1);
    int y = std::clamp(pixel.second * mode.height / mode.driverHeight, 0, mode.height - 1);
    if (mode.cellHeight == 16)
        invertCell(mode, x / mode.cellWidth, y / mode.cellHeight, frame);
    else
        drawArrow(x, y, frame);
}

}  // namespace quorvex::window
