#include "machine/pc/teletype.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace quorvex::pc {
namespace {

using quorvex::testing::trimmedRow;

class TeletypeTest : public ::testing::Test {
  protected:
    TeletypeTest() { video.setMode(VideoMode::Grid80x60); }
    VideoMemory video;
    Teletype teletype{video};
};

TEST_F(TeletypeTest, WrapsAfterColumn80AtOnce) {
    teletype.write(std::string(80, 'x'));
    EXPECT_EQ(video.cursorRow(), 2);
    EXPECT_EQ(video.cursorColumn(), 1);
    teletype.write("\r\n");  // a full row then CR LF leaves one blank row, as on the BIOS
    EXPECT_EQ(video.cursorRow(), 3);
}

TEST_F(TeletypeTest, ScrollsEveryRowTheLastIncluded) {
    video.setCursor(60, 1);
    video.setCell(1, 1, Cell{'A', 7});
    video.setCell(2, 1, Cell{'B', 7});
    teletype.write("last\r\n");
    EXPECT_EQ(trimmedRow(video, 1), "B");
    EXPECT_EQ(trimmedRow(video, 59), "last");
    EXPECT_EQ(trimmedRow(video, 60), "");
    EXPECT_EQ(video.cursorRow(), 60);
}

// Many scrolls of the whole screen, then a scroll of all but the last row, as the shell's
// printing makes: every row holds what was written there.
TEST_F(TeletypeTest, RowsStayInOrderThroughWholeAndPartialScrolls) {
    video.setCursor(60, 1);
    for (int line = 1; line <= 150; ++line) teletype.write(std::to_string(line) + "\r\n");
    EXPECT_EQ(trimmedRow(video, 1), "92");
    EXPECT_EQ(trimmedRow(video, 59), "150");
    EXPECT_EQ(trimmedRow(video, 60), "");
    video.setCell(60, 1, Cell{'L', 7});
    video.scrollUp(1, 59);
    EXPECT_EQ(trimmedRow(video, 1), "93");
    EXPECT_EQ(trimmedRow(video, 58), "150");
    EXPECT_EQ(trimmedRow(video, 59), "");
    EXPECT_EQ(trimmedRow(video, 60), "L");
    video.scrollUp(1, 60);
    EXPECT_EQ(trimmedRow(video, 59), "L");
    EXPECT_EQ(trimmedRow(video, 1), "94");
}

TEST_F(TeletypeTest, ControlCharacters) {
    int bells = 0;
    teletype.onBell([&] { ++bells; });
    teletype.write("ab\a\bc");  // BEL does not move; BS moves left without erasing
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(trimmedRow(video, 1), "ac");
    teletype.write("\n");  // LF keeps the column
    EXPECT_EQ(video.cursorRow(), 2);
    EXPECT_EQ(video.cursorColumn(), 3);
    teletype.write("\r");
    EXPECT_EQ(video.cursorColumn(), 1);
    teletype.write("\b");  // no wrap back
    EXPECT_EQ(video.cursorRow(), 2);
    EXPECT_EQ(video.cursorColumn(), 1);
}

TEST_F(TeletypeTest, PendingColumnFromTheShellWrapsFirst) {
    video.setCursor(5, 81);
    teletype.write("z");
    EXPECT_EQ(video.cell(6, 1).character, 'z');
    EXPECT_EQ(video.cursorColumn(), 2);
}

TEST_F(TeletypeTest, WritesInItsColour) {
    teletype.setColour(14);
    teletype.write("y");
    EXPECT_EQ(video.cell(1, 1), (Cell{'y', 14}));
}

}  // namespace
}  // namespace quorvex::pc
