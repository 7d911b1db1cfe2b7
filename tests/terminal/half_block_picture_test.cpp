// The graphics mode in a terminal: half-block cells coloured from patches of pixels.
#include "frontends/terminal/half_block_picture.h"

#include <gtest/gtest.h>

namespace quorvex::terminal {
namespace {

void fill(pc::VideoMemory& video, int left, int right, int top, int bottom, std::uint8_t colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            video.setPixel(static_cast<std::uint32_t>(y * 320 + x), colour);
}

TEST(HalfBlockPicture, EachCellShowsTheTopAndBottomOfItsPatchInTheNearestColours) {
    pc::VideoMemory video;
    video.setMode(pc::VideoMode::Graphics320x200);
    fill(video, 0, 4, 0, 4, 4);  // the first cell: red above, blue below
    fill(video, 0, 4, 4, 8, 1);
    // The last cell: a colour of the program's own, a bright yellow near enough.
    video.changeDac([](pc::vga::Dac& dac) { dac.setColour(77, {60, 60, 18}); });
    fill(video, 316, 320, 192, 200, 77);
    // Half black, half white: the mean is a grey.
    fill(video, 4, 6, 0, 4, 15);
    std::vector<pc::Cell> cells = halfBlockPicture(video);
    ASSERT_EQ(cells.size(), std::size_t{80 * 25});
    EXPECT_EQ(cells[0], (pc::Cell{0xDF, 0x14}));
    EXPECT_EQ(cells.back(), (pc::Cell{0xDF, 0xEE}));
    EXPECT_EQ(cells[1], (pc::Cell{0xDF, 0x08}));
}

}  // namespace
}  // namespace quorvex::terminal
