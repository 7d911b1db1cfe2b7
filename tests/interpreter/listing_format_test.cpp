/*
 * Pins the exact text of directory listings by comparing whole strings, so a single missing space
 * or line end fails a test. Most of the functions turn plain values into finished lines, which
 * lets them run without a machine or a drive. WideRows and PageCounter instead keep state from
 * call to call, one gathering names into a row and the other counting screen rows, so the order of
 * calls in their tests is part of what is checked.
 */
#include "machine/interpreter/listing_format.h"

#include <gtest/gtest.h>

#include "machine/interpreter/pager.h"

namespace quorvex::interpreter {
namespace {

TEST(WideRows, NamesStartAtColumnsOneSixteenThirtyOneFortySixSixtyOne) {
    WideRows rows;
    EXPECT_FALSE(rows.add("[.]"));
    EXPECT_FALSE(rows.add("[..]"));
    EXPECT_FALSE(rows.add("[ABCDEFGH.IJK]"));
    EXPECT_FALSE(rows.add("README.TXT"));
    // add() returns true once the fifth name completes the row. Names are padded to 15 characters
    // except the last, so the row is 4 * 15 + 14 = 74 long.
    EXPECT_TRUE(rows.add("[12345678.123]"));
    std::string row = rows.takeRow();
    EXPECT_EQ(row, std::string("[.]") + std::string(12, ' ') + "[..]" + std::string(11, ' ') +
                       "[ABCDEFGH.IJK] " + "README.TXT" + std::string(5, ' ') +
                       "[12345678.123]\r\n");
    // The widest fifth name ends in column 74: column 77 stays blank.
    EXPECT_EQ(row.size() - 2, 74u);

    // Taking a row empties it, and an empty row gives no text at all, not even a line end.
    EXPECT_EQ(rows.takeRow(), "");
    rows.add("A");
    rows.add("B");
    EXPECT_EQ(rows.takeRow(), "A" + std::string(14, ' ') + "B\r\n");
}

TEST(ListingLines, HeaderAndSummaryLayout) {
    // A serial number of 0 leaves out the serial line.
    EXPECT_EQ(volumeLines('Z', "SYSTEM", 0), " Volume in drive Z is SYSTEM\r\n");
    EXPECT_EQ(volumeLines('C', "", 0x1A2B3C4D),
              " Volume in drive C has no label\r\n Volume Serial Number is 1A2B-3C4D\r\n");
    EXPECT_EQ(directoryLine("C:\\DOCS"), " Directory of C:\\DOCS\r\n");
    EXPECT_EQ(std::string(" Directory of ").size(), 14u);  // the path starts in column 15

    std::string summary = wideSummary(251, 1234567, 987654321);
    EXPECT_EQ(summary, "       251 file(s)      1,234,567 bytes     987,654,321 bytes free\r\n");
    EXPECT_EQ(summary.front(), ' ');
    EXPECT_EQ(filesSummary(3, 4096), "         3 file(s)          4,096 bytes\r\n");
    // "dir(s)" is one letter shorter than "file(s)", so one more space before the number keeps the
    // byte columns aligned.
    EXPECT_EQ(directoriesSummary(2, 1000), "         2 dir(s)           1,000 bytes free\r\n");
}

TEST(DetailLine, NameExtensionSizeDateTime) {
    std::tm morning{};
    // std::tm counts years from 1900 and months from 0: 95, 2, 14 prints as 03-14-95, and 124 as
    // 24. Hour 0 becomes 12 with "a", hour 21 becomes 9 with "p".
    morning.tm_year = 95;
    morning.tm_mon = 2;
    morning.tm_mday = 14;
    morning.tm_hour = 0;
    morning.tm_min = 5;
    std::tm evening = morning;
    evening.tm_year = 124;
    evening.tm_hour = 21;

    dos::DirectoryEntry file;
    file.name = "README.TXT";
    file.size = 1234;
    EXPECT_EQ(detailLine(file, morning),
              "README   TXT         1,234 03-14-95  12:05a README.TXT\r\n");
    // The long name at the right, as long as it is: the screen wraps it.
    file.longName = "Read me first, before anything else at all.txt";
    EXPECT_EQ(detailLine(file, morning),
              "README   TXT         1,234 03-14-95  12:05a " + file.longName + "\r\n");
    file.longName.clear();
    dos::DirectoryEntry directory;
    directory.name = "..";
    directory.attributes.directory = true;
    // The dots of ".." are not taken as the start of an extension.
    EXPECT_EQ(detailLine(directory, evening), "..              <DIR>      03-14-24   9:05p ..\r\n");
    file.name = "MAKEFILE";
    EXPECT_EQ(detailLine(file, evening).substr(0, 13), "MAKEFILE     ");
}

TEST(PageCounter, PausesBeforeTheLineThatWouldFillTheLastRow) {
    PageCounter pages(5, 80);  // four rows a page, the fifth for the prompt
    std::vector<bool> pauses;
    // Four lines fill the page, so the fifth pauses and counts as row 1 of the next. The
    // 80-character line brings that to 3, the next to 4, and the last one pauses again.
    for (std::size_t length : {10, 10, 10, 10, 10, 80, 10, 10})
        pauses.push_back(pages.pauseBefore(length));
    // A line of 80 characters takes two rows because its line end wraps.
    EXPECT_EQ(pauses, (std::vector<bool>{false, false, false, false, true, false, false, true}));
}

}  // namespace
}  // namespace quorvex::interpreter
