/*
 * Shrinks the graphics picture to a grid of text cells, two colour patches to a cell.
 * halfBlockPicture cuts the pixels into patches, patchColour averages each half through the
 * palette, and nearestColour turns the mean into one of sixteen indices, which are packed into the
 * cell's attribute.
 */
#include "frontends/terminal/half_block_picture.h"

#include <array>
#include <cstdint>
#include <limits>

namespace quorvex::terminal {

namespace {
constexpr std::uint8_t UpperHalfBlock = 0xDF;  // in code page 437

// The sixteen colours as the text modes show them.
constexpr std::array<std::uint32_t, 16> PcColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int channel(std::uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

// Weighted squared distance, green counting most and blue least; on a tie the lower index wins. A
// patch half black and half white has mean 127, 127, 127: index 8 is at 15876 and index 7 at
// 16641, so it becomes 8.
std::uint8_t nearestColour(int red, int green, int blue) {
    std::uint8_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < PcColours.size(); ++i) {
        int dr = red - channel(PcColours[i], 16), dg = green - channel(PcColours[i], 8),
            db = blue - channel(PcColours[i], 0);
        int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

// The mean colour of the pixels [left, right) x [top, bottom), as a PC colour.
std::uint8_t patchColour(const pc::VideoMemory& video, int left, int right, int top, int bottom) {
    int red = 0, green = 0, blue = 0, count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // Colours are averaged, not pixel values, which are palette indices whose mean would
            // mean nothing.
            std::uint32_t rgb = video.dac().rgb(
                video.pixel(static_cast<std::uint32_t>(y * pc::VideoMemory::GraphicsWidth + x)));
            red += channel(rgb, 16);
            green += channel(rgb, 8);
            blue += channel(rgb, 0);
            ++count;
        }
    }
    return nearestColour(red / count, green / count, blue / count);
}
}  // namespace

std::vector<pc::Cell> halfBlockPicture(const pc::VideoMemory& video) {
    constexpr int Width = pc::VideoMemory::GraphicsWidth, Height = pc::VideoMemory::GraphicsHeight;
    std::vector<pc::Cell> cells;
    cells.reserve(static_cast<std::size_t>(PictureRows * PictureColumns));
    for (int row = 0; row < PictureRows; ++row) {
        // Multiplying before dividing makes each bottom the next row's top, so no pixel line is
        // skipped or counted twice. A row needs at least two lines, since patchColour divides by
        // its pixel count.
        int top = row * Height / PictureRows, bottom = (row + 1) * Height / PictureRows;
        int middle = (top + bottom) / 2;
        for (int column = 0; column < PictureColumns; ++column) {
            int left = column * Width / PictureColumns,
                right = (column + 1) * Width / PictureColumns;
            std::uint8_t ink = patchColour(video, left, right, top, middle);
            std::uint8_t paper = patchColour(video, left, right, middle, bottom);
            // Paper 1 under ink 14 gives 0x1E.
            cells.push_back(pc::Cell{UpperHalfBlock, static_cast<std::uint8_t>(paper << 4 | ink)});
        }
    }
    return cells;
}

}  // namespace quorvex::terminal
