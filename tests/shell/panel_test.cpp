/*
 * Checks the panel of entries from both sides: hitEntry turns a screen position into an entry
 * index, and drawPanel paints the header and the entries from the shell state. Both must agree on
 * one grid, six cells to a row from row 3 with starts 13 columns apart, or a click would pick a
 * different entry from the one shown. The drawing tests set status, count and entries first, then
 * read back text, colours and the cursor.
 */
#include "listing/panel.h"

#include <gtest/gtest.h>

#include <string>

#include "shell_fixture.h"
#include "support/screen_text.h"

namespace quorvex {
namespace {

using testing::ShellFixture;
using testing::trimmedRow;

TEST(HitEntry, CellsHaveExclusiveEdges) {
    struct Case {
        int row, column;
        int slot, startColumn, index;
    };
    // Cells start at columns 2, 15, 28, 41, 54 and 67, and the index is (row - 3) * 6 + slot. Row
    // 46, column 28 gives 43 * 6 + 3 = 261, so the index is not limited to the entries in use; a
    // caller has to compare it with the count.
    const Case cases[] = {
        {3, 2, 1, 2, 1},    {4, 78, 6, 67, 12}, {3, 13, 1, 2, 1},   {3, 15, 2, 15, 2},
        {5, 28, 3, 28, 15}, {5, 41, 4, 41, 16}, {5, 65, 5, 54, 17}, {46, 28, 3, 28, 261},
    };
    for (Case test : cases) {
        EntryHit hit = hitEntry(test.row, test.column);
        EXPECT_EQ(hit.slot, test.slot) << test.row << "," << test.column;
        EXPECT_EQ(hit.startColumn, test.startColumn) << test.row << "," << test.column;
        EXPECT_EQ(hit.index, test.index) << test.row << "," << test.column;
    }
    // These are the columns between and beside the cells, 1 and then every 13th up to 79, plus 80.
    // Slot 0 reports that no cell was hit.
    for (int column : {1, 14, 27, 40, 53, 66, 79, 80})
        for (int row : {3, 10, 50}) EXPECT_EQ(hitEntry(row, column).slot, 0) << column;
}

// Every fourth slot is a directory, so slot 4, at row 3 and column 41, shows the directory colour
// beside the file colour of slot 1.
void fillEntries(ShellFixture& fixture, int count) {
    EntryList& entries = fixture.shell.state.entries;
    entries.clear();
    entries.count = count;
    for (int slot = 1; slot <= count; ++slot)
        entries.at(slot) = slot % 4 == 0 ? "[DIR" + std::to_string(slot) + "]"
                                         : "F" + std::to_string(slot) + ".TXT";
}

TEST(DrawPanel, HeaderAndEntriesSixToARow) {
    ShellFixture fixture;
    fixture.shell.state.currentDir = "C:\\DOCS";
    fixture.shell.state.listingStatus = ListingStatus::NamesRead;
    fillEntries(fixture, 13);
    // Lies far below the 13 entries, so it vanishes only if the whole screen is cleared before
    // drawing.
    fixture.put(50, 1, "cleared first");
    drawPanel(fixture.shell);
    const pc::VideoMemory& video = fixture.machine.video();
    EXPECT_EQ(trimmedRow(video, 1), std::string(19, ' ') + "C:\\DOCS 13 FILES/DIRECTORIES.");
    EXPECT_EQ(video.cell(1, 20).colour, 14);
    EXPECT_EQ(trimmedRow(video, 2), "");
    EXPECT_EQ(trimmedRow(video, 3),
              " F1.TXT       F2.TXT       F3.TXT       [DIR4]       F5.TXT       F6.TXT");
    // Thirteen entries fill rows 3 and 4 and leave one for row 5.
    EXPECT_EQ(trimmedRow(video, 5), " F13.TXT");
    EXPECT_EQ(trimmedRow(video, 50), "");
    EXPECT_EQ(video.cell(3, 2).colour, 10);
    EXPECT_EQ(video.cell(3, 41).colour, 13);
    // The caller's ActionRow is the row below this one.
    EXPECT_EQ(video.cursorRow(), 6);
    EXPECT_EQ(video.cursorColumn(), 1);
}

// 250 is 41 * 6 + 4: 41 full rows from 3 to 43, then four entries on row 44.
TEST(DrawPanel, TwoHundredFiftyEntriesEndOnRow44) {
    ShellFixture fixture;
    fixture.shell.state.listingStatus = ListingStatus::NamesRead;
    fillEntries(fixture, 250);
    drawPanel(fixture.shell);
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 44),
              " F247.TXT     [DIR248]     F249.TXT     F250.TXT");
    EXPECT_EQ(fixture.machine.video().cursorRow(), 45);
}

TEST(DrawPanel, TagAllModeShowsFilesBrightWhite) {
    ShellFixture fixture;
    fixture.shell.state.listingStatus = ListingStatus::NamesRead;
    // Changes the colour of files only, from 10 to 15; directories keep 13.
    fixture.shell.state.tagAllMode = true;
    fillEntries(fixture, 4);
    drawPanel(fixture.shell);
    EXPECT_EQ(fixture.machine.video().cell(3, 2).colour, 15);
    EXPECT_EQ(fixture.machine.video().cell(3, 41).colour, 13);
}

TEST(DrawPanel, NothingFoundShowsTheDirectoryAloneAndTheMessageInTheThirdCell) {
    for (bool tagAll : {false, true}) {
        ShellFixture fixture;
        ShellState& state = fixture.shell.state;
        state.currentDir = "C:\\EMPTY";
        state.listingStatus = ListingStatus::NothingFound;
        state.tagAllMode = tagAll;
        state.entries.clear();
        state.entries.count = 3;
        state.entries.markNothingFound();
        drawPanel(fixture.shell);
        EXPECT_EQ(trimmedRow(fixture.machine.video(), 1), std::string(19, ' ') + "C:\\EMPTY");
        // The first two slots hold blanks, so the message starts in the third cell, at column 28.
        // Its 23 characters run past that cell up to column 50 and must not be cut to the cell
        // width.
        EXPECT_EQ(trimmedRow(fixture.machine.video(), 3),
                  std::string(27, ' ') + "NO FILES OR DIRECTORIES");
        // The message is coloured like a file, so it follows the tag mode as well.
        EXPECT_EQ(fixture.machine.video().cell(3, 28).colour, tagAll ? 15 : 10);
    }
}

TEST(DrawPanel, ARawListAfterTooManyShows251) {
    ShellFixture fixture;
    fixture.shell.state.currentDir = "C:\\BIG";
    fixture.shell.state.listingStatus = ListingStatus::TooMany;
    // One more than a finished list holds: row 44 then has five entries, and the header gives the
    // raw count.
    fillEntries(fixture, 251);
    drawPanel(fixture.shell);
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 1),
              std::string(19, ' ') + "C:\\BIG 251 FILES/DIRECTORIES.");
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 44),
              " F247.TXT     [DIR248]     F249.TXT     "
              "F250.TXT     F251.TXT");
}

}  // namespace
}  // namespace quorvex
