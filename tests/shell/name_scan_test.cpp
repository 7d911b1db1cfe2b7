/*
 * Draws directory listings on the screen and checks what is read back from the character cells:
 * the header row, the directory name and the list of entries. drawListing or direct puts set up
 * the rows and the cursor, scan then finds the header and reads the names below it, and the
 * results are looked up in the shell state. The cases centre on the edges: 250 against 251 names,
 * the right margin, the not-found message and blank rows.
 */
#include "listing/name_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/listing_header.h"
#include "shell_fixture.h"
#include "support/screen_text.h"

namespace quorvex {
namespace {

using testing::ShellFixture;
using testing::trimmedRow;

// The serial number line pushes the header and everything under it down by one row, so tests that
// use both values show that the header is searched for and not assumed.
enum class SerialLine { Without, With };

// Draws a wide listing from row 1 as the interpreter lays it out, and leaves the cursor on
// the row after the summary. Gives the row of the directory line.
int drawListing(ShellFixture& fixture, SerialLine serial, const std::vector<std::string>& names,
                const std::string& directory = "C:\\DOCS") {
    // Row 1 stays blank. The directory line lands on row 3, or on row 4 with a serial line, and
    // the names start two rows below it.
    int row = 2;
    fixture.put(row++, 1, " Volume in drive C has no label");
    if (serial == SerialLine::With) fixture.put(row++, 1, " Volume Serial Number is 1A2B-3C4D");
    int headerRow = row;
    fixture.put(row++, 1, " Directory of " + directory);
    ++row;
    for (std::size_t at = 0; at < names.size(); ++at) {
        // Five names to a row, at columns 1, 16, 31, 46 and 61. The name at index 7, for example,
        // goes on the second names row at column 31.
        fixture.put(row, 1 + 15 * static_cast<int>(at % 5), names[at]);
        // Moves down after a fifth name or after the last one. Without the second condition the
        // summary would overwrite a row that is only partly filled; joining both in one test
        // avoids a double step when the last name is also a fifth.
        if (at % 5 == 4 || at + 1 == names.size()) ++row;
    }
    fixture.put(row++, 1, "       12 file(s)          1,234 bytes          56,789 bytes free");
    fixture.shell.screen.moveCursor(row, 1);
    return headerRow;
}

// Counts down, so the names arrive out of order and sorting has work to do. Every multiple of 7
// becomes a directory.
std::vector<std::string> numberedNames(int count) {
    std::vector<std::string> names;
    for (int number = count; number >= 1; --number) {
        // Pads to three digits: 7 gives "1007" and then "007". This holds for counts up to 999.
        std::string digits = std::to_string(1000 + number).substr(1);
        names.push_back(number % 7 == 0 ? "[D" + digits + "]" : "F" + digits + ".TXT");
    }
    return names;
}

void scan(ShellFixture& fixture) {
    scanNames(fixture.shell, listingHeaderRow(fixture.shell.screen));
}

TEST(NameScan, TwoHundredFiftyNamesAreFinishedInOrder) {
    for (SerialLine serial : {SerialLine::Without, SerialLine::With}) {
        ShellFixture fixture;
        int headerRow = drawListing(fixture, serial, numberedNames(250));
        EXPECT_EQ(listingHeaderRow(fixture.shell.screen), headerRow);
        scan(fixture);
        const EntryList& entries = fixture.shell.state.entries;
        EXPECT_EQ(fixture.shell.state.listingStatus, ListingStatus::NamesRead);
        ASSERT_EQ(entries.count, 250);
        EXPECT_EQ(entries[1], "F001.TXT");
        EXPECT_EQ(entries[2], "F002.TXT");
        // Of 250 numbers 35 are multiples of 7, which leaves 215 files. F sorts before the
        // bracket, so files fill slots 1 to 215 and directories 216 to 250.
        EXPECT_EQ(entries[215], "F250.TXT");
        EXPECT_EQ(entries[216], "[D007]");
        EXPECT_EQ(entries[250], "[D245]");
        EXPECT_EQ(entries[251], "");
        EXPECT_TRUE(fixture.script.tones().empty());
    }
}

TEST(NameScan, TwoHundredFiftyOneNamesAskForAFilterAndKeepTheRawList) {
    ShellFixture fixture;
    std::vector<std::string> names = numberedNames(251);
    drawListing(fixture, SerialLine::Without, names);  // names on rows 5 to 55
    fixture.script.type("*.EXE\r");
    scan(fixture);
    const EntryList& entries = fixture.shell.state.entries;
    EXPECT_EQ(fixture.shell.state.listingStatus, ListingStatus::TooMany);
    EXPECT_EQ(fixture.shell.state.listingFilter, "*.EXE");
    ASSERT_EQ(entries.count, 251);
    // The raw list keeps screen order and whole names, here F251.TXT first and the directory
    // [D245] in slot 7, so neither sorting nor cutting has run.
    EXPECT_EQ(entries[1], names[0]);
    EXPECT_EQ(entries[7], names[6]);
    EXPECT_EQ(entries[250], names[249]);
    // Reading stops at the first character of the 251st name, so this slot holds just "F".
    EXPECT_EQ(entries[251], names[250].substr(0, 1));
    // The listing left the cursor on row 57; the prompt stands one row further down.
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 58), std::string(TooManyPrompt) + "*.EXE");
    EXPECT_EQ(fixture.machine.video().cell(58, 1).colour, 14);
    // Must be an ASSERT, since the next line indexes the first tone. The bell, recorded as 0
    // hertz, has to come before any other tone.
    ASSERT_FALSE(fixture.script.tones().empty());
    EXPECT_EQ(fixture.script.tones()[0].hertz, 0);
}

TEST(NameScan, AnEmptyFilterIsKeptToo) {
    ShellFixture fixture;
    drawListing(fixture, SerialLine::With, numberedNames(260));
    // Enter alone answers the filter prompt with empty text; the status must still be TooMany.
    fixture.script.type("\r");
    scan(fixture);
    EXPECT_EQ(fixture.shell.state.listingStatus, ListingStatus::TooMany);
    EXPECT_EQ(fixture.shell.state.listingFilter, "");
}

TEST(NameScan, ANameReachingColumn77RunsIntoTheNextRowsFirstName) {
    struct Case {
        const char* name;
        int column;        // where the long name starts on the first names row
        std::string text;  // the long name
        std::vector<std::string> entries;
    };
    // A name starting at column 70 has its eighth letter in column 77. If that cell is written,
    // the name does not end there but goes on with column 1 of the next row: "ABCDEFGH" and
    // "NEXT.TXT" join and are cut to 12 characters, "ABCDEFGHNEXT". If the cell is blank, the name
    // ends and NEXT.TXT stands alone. Text in columns 78 to 80 is dropped in both cases.
    const Case cases[] = {
        {"column 77 written", 70, "ABCDEFGHIJK", {"A.TXT", "ABCDEFGHNEXT", "LAST"}},
        {"column 77 blank", 70, "ABCDEFG   X", {"A.TXT", "ABCDEFG", "LAST", "NEXT.TXT"}},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        fixture.put(2, 1, " Volume in drive C has no label");
        fixture.put(3, 1, " Directory of C:\\");
        fixture.put(5, 1, "A.TXT");
        fixture.put(5, test.column, test.text);
        fixture.put(6, 1, "NEXT.TXT");
        fixture.put(6, 16, "LAST");
        fixture.put(7, 1, "        4 file(s)");
        fixture.shell.screen.moveCursor(8, 1);
        scan(fixture);
        const EntryList& entries = fixture.shell.state.entries;
        std::vector<std::string> read;
        for (int slot = 1; slot <= entries.count; ++slot) read.push_back(entries[slot]);
        EXPECT_EQ(read, test.entries) << test.name;
    }
}

TEST(NameScan, OnlyTheExactWordFileMeansNothingFound) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        ListingStatus status;
        int count;
        std::vector<std::string> first;
    };
    // The message splits at its blanks into three entries, "File", "not" and "found", which is why
    // the count is 3. The match is on the whole first entry and its case, so FILE and File.TXT
    // remain ordinary names.
    const Case cases[] = {
        {"message",
         {"File not found"},
         ListingStatus::NothingFound,
         3,
         {"    ", "    ", "NO FILES OR DIRECTORIES"}},
        {"file named FILE", {"FILE", "B"}, ListingStatus::NamesRead, 2, {"B", "FILE"}},
        {"file named File.TXT", {"File.TXT"}, ListingStatus::NamesRead, 1, {"File.TXT"}},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        drawListing(fixture, SerialLine::With, test.names);
        scan(fixture);
        const EntryList& entries = fixture.shell.state.entries;
        EXPECT_EQ(fixture.shell.state.listingStatus, test.status) << test.name;
        EXPECT_EQ(entries.count, test.count) << test.name;
        for (std::size_t at = 0; at < test.first.size(); ++at)
            EXPECT_EQ(entries[static_cast<int>(at) + 1], test.first[at]) << test.name;
    }
}

TEST(NameScan, BlankRowsBelowTheHeaderGiveOneEmptyEntry) {
    ShellFixture fixture;
    fixture.put(2, 1, " Volume in drive C has no label");
    fixture.put(3, 1, " Directory of C:\\");
    fixture.shell.screen.moveCursor(5, 1);
    // Left over from an earlier listing, as it were; the scan has to clear it even though it reads
    // only one empty entry.
    fixture.shell.state.entries.at(2) = "stale";
    scan(fixture);
    EXPECT_EQ(fixture.shell.state.listingStatus, ListingStatus::NamesRead);
    EXPECT_EQ(fixture.shell.state.entries.count, 1);
    EXPECT_EQ(fixture.shell.state.entries[1], "");
    EXPECT_EQ(fixture.shell.state.entries[2], "");
}

TEST(ListingHeader, TheDirectoryRunsFromColumn15ToTwoBlanks) {
    std::string deepest;  // the deepest current directory DOS keeps: 64 characters
    // Six levels of 9 characters and a last one of 10 make 64. With "C:" in front that is 66,
    // exactly columns 15 to 80, so the name ends at the edge of the row with no blanks after it.
    for (int level = 0; level < 6; ++level) deepest += "\\ABCDEFGH";
    deepest += "\\ABCDEF.IJ";
    struct Case {
        const char* name;
        std::string directory;
        std::string read;
    };
    const Case cases[] = {
        {"plain", "C:\\DOCS", "C:\\DOCS"},
        {"single blank kept", "C:\\MY DOCS\\X", "C:\\MY DOCS\\X"},
        {"double blank ends it", "C:\\A  B", "C:\\A"},
        {"longer than 31", "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH",
         "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH"},
        {"to the end of the row", "C:" + deepest, "C:" + deepest},
        {"blank from column 15", "", ""},
    };
    for (SerialLine serial : {SerialLine::Without, SerialLine::With}) {
        for (const Case& test : cases) {
            ShellFixture fixture;
            int headerRow = drawListing(fixture, serial, {"A"}, test.directory);
            EXPECT_EQ(listingHeaderRow(fixture.shell.screen), headerRow) << test.name;
            EXPECT_EQ(readListingDirectory(fixture.shell.screen, headerRow), test.read)
                << test.name;
        }
    }
}

}  // namespace
}  // namespace quorvex
