/*
 * Checks the file viewer from the outside: scripted clicks tag real files on drive C: and press
 * SCAN, and the rows, colours or error text left on the screen are compared. Clicks and keys are
 * queued before run(), which plays them until the script has nothing left, so a test sees the
 * screen at the first pause its keys don't answer. The layout helpers must agree with what the
 * shell draws, since expected rows and command bar clicks are built from them. Later tests remove
 * files behind the shell's back or overfill its selection, and read the error line that ends the
 * scan.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace quorvex {
namespace {

using testing::Scenario;

constexpr int ScanButton = 7, TagAll = 13;
// The prompt's 73 characters stay in one piece. After "ABC" it ends at column 76 and shares the
// row; after 30 digits it would need 103 columns, so it is expected on the next row.
const std::string Prompt =
    "   PRESS:- C to continue.  A to abort current file.  E to exit all files.";

std::string header(const std::string& name) {
    return std::string(29, ' ') + "FILE = " + name;
}
// FILE starts at column 25 here and at column 30 in header(), the columns the colour tests read.
std::string continued(const std::string& name) {
    return std::string(24, ' ') + "FILE = " + name + " continued.";
}
// `count` printable characters, A to Z over and over.
std::string letters(std::size_t count, std::size_t from = 0) {
    // A letter depends on its position alone, so letters(80, 3120) equals the last 80 characters
    // of letters(3200).
    std::string text;
    for (std::size_t at = from; at < from + count; ++at) text.push_back(char('A' + at % 26));
    return text;
}

// The panel starts on row 3 with six cells a row, and the division rounds up: 1 to 6 entries put
// the command bar on row 5, 7 on row 6 and 103 on row 22.
int actionRowFor(int entries) {
    return 4 + (entries + 5) / 6;
}

struct ScanCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name and content, in name order
    std::vector<int> cells;                                  // row 3 cells to tag; 0: TAGALL
    const char* keys;                                        // at the pauses, in order
    std::vector<std::pair<int, std::string>> rows;           // row and its trimmed text
};

// A failed ASSERT leaves just this function, so the caller's loop still runs the remaining cases,
// each on a fresh Scenario.
void runScanCase(const ScanCase& test) {
    Scenario scenario;
    for (const auto& [name, content] : test.files) scenario.c.file(name, content);
    scenario.c.directory("SUB");
    // The added SUB directory is an entry too, so it counts towards the bar's row.
    int actionRow = actionRowFor(static_cast<int>(test.files.size()) + 1);
    scenario.clickDrive('C');
    for (int cell : test.cells) {
        if (cell == 0)
            scenario.clickCommand(TagAll, actionRow);
        else
            scenario.clickCell(3, cell);
    }
    scenario.clickCommand(ScanButton, actionRow);
    for (const char* key = test.keys; *key; ++key) scenario.script.key(*key);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
    for (const auto& [row, text] : test.rows)
        EXPECT_EQ(scenario.row(row), text) << test.what << ", row " << row << "\n"
                                           << scenario.dump();
}

TEST(Scan, ShowsFilesAsStreamsOfPrintableCharacters) {
    const std::string lines = "0123456789\r\n0123456789\r\n0123456789\r\n";
    // Text fills rows 2 to 40, which is 39 rows of 80, or 3,120 characters. The shorter text
    // leaves one column of row 40 free, the nearest case that must not pause.
    const std::string full = letters(3120), short1 = letters(3119);
    // The expected text has the top bit of each byte removed: 193 - 128 = 65 shows as A, and 141 -
    // 128 = 13 is a carriage return, dropped like those in `lines`. With 3,200 characters the
    // first key answers the full-screen pause. A then brings the end-of-file prompt, which takes a
    // key of its own; after E a second key decides, A for the next file and C for the end of the
    // scan.
    const ScanCase cases[] = {
        {"lines run together",
         {{"A.TXT", lines}},
         {1},
         "",
         {{1, header("A.TXT")}, {2, "012345678901234567890123456789"}, {3, Prompt}}},
        {"3,120 characters: a full screen, the pause at row 41",
         {{"A.TXT", full}},
         {1},
         "",
         {{2, full.substr(0, 80)}, {40, full.substr(3040)}, {41, Prompt}, {42, ""}}},
        {"3,120 characters, then a key: the end-of-file prompt on row 2",
         {{"A.TXT", full}},
         {1},
         "c",
         {{1, continued("A.TXT")}, {2, Prompt}, {3, ""}}},
        {"3,119 characters: no pause, the prompt starts at row 41",
         {{"A.TXT", short1}},
         {1},
         "",
         {{40, short1.substr(3040)}, {41, Prompt}}},
        {"a byte 26 ends the file",
         {{"A.TXT",
           "ABC\x1a"
           "DEF"}},
         {1},
         "",
         {{2, "ABC" + Prompt}}},
        {"bytes 193 and 141",
         {{"A.TXT",
           "\xc1\x8d"
           "B\x7f"}},
         {1},
         "",
         {{2, "AB\x7f" + Prompt}}},
        {"an empty file", {{"A.TXT", ""}}, {1}, "", {{1, header("A.TXT")}, {2, Prompt}}},
        {"A in the middle: the prompt again at once, then the next file",
         {{"A.TXT", letters(3200)}, {"B.TXT", "BEE"}},
         {1, 2},
         "ac",
         {{1, continued("A.TXT")}, {2, header("B.TXT")}, {3, "BEE" + Prompt}}},
        {"E then A: the scan goes on with the next file",
         {{"A.TXT", letters(3200)}, {"B.TXT", "BEE"}},
         {1, 2},
         "ea",
         {{2, header("B.TXT")}, {3, "BEE" + Prompt}}},
        {"E then C: the scan ends in the listing",
         {{"A.TXT", letters(3200)}, {"B.TXT", "BEE"}},
         {1, 2},
         "ec",
         {{1, std::string(19, ' ') + "C:\\ 3 FILES/DIRECTORIES."}}},
        {"two short files: the second header on row 2, its text from row 3",
         {{"A.TXT", "AYE"}, {"B.TXT", "BEE"}},
         {1, 2},
         "c",
         {{1, continued("A.TXT")}, {2, header("B.TXT")}, {3, "BEE" + Prompt}}},
        {"tag-all shows every file and skips the directory",
         {{"A.TXT", "AYE"}, {"B.TXT", "BEE"}},
         {0},
         "cc",
         {{1, std::string(19, ' ') + "C:\\ 3 FILES/DIRECTORIES."}}},
        {"tag-all, a click that cancels it, one tag: the whole listing all the same",
         {{"A.TXT", "AYE"}, {"B.TXT", "BEE"}},
         {0, 1, 2},
         "",
         {{1, header("A.TXT")}, {2, "AYE" + Prompt}}},
        {"tag-all, the second file",
         {{"A.TXT", "AYE"}, {"B.TXT", "BEE"}},
         {0},
         "c",
         {{2, header("B.TXT")}, {3, "BEE" + Prompt}}},
    };
    for (const ScanCase& test : cases) runScanCase(test);
}

TEST(Scan, ShowsItsHeadersAndTextInTheirColoursOnThe80x43Screen) {
    Scenario scenario;
    // More than one screen of text, so the run stops at the pause with the prompt on row 41. Its
    // column 4 is the P of PRESS, after three spaces.
    scenario.c.file("A.TXT", letters(3200));
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);
    scenario.clickCommand(ScanButton, actionRowFor(1));
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x43);
    EXPECT_EQ(scenario.colour(1, 30), 11);
    EXPECT_EQ(scenario.colour(2, 1), 10);
    EXPECT_EQ(scenario.colour(41, 4), 11);
}

TEST(Scan, AContinuationHeaderIsYellow) {
    Scenario scenario;
    scenario.c.file("A.TXT", letters(3200));
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);
    scenario.clickCommand(ScanButton, actionRowFor(1));
    scenario.script.key('c');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1), continued("A.TXT"));
    EXPECT_EQ(scenario.colour(1, 25), 14);
    // The first screen used characters 0 to 3119, so this one must resume at 3120 with nothing
    // lost or repeated.
    EXPECT_EQ(scenario.row(2), letters(80, 3120)) << scenario.dump();
    EXPECT_EQ(scenario.colour(2, 1), 10);
}

std::string errorText(int code, int location) {
    return "ERROR  " + std::to_string(code) + "   AT LINE  " + std::to_string(location);
}

TEST(Scan, AFileRemovedMeanwhileEndsTheScanWithFiftyThree) {
    Scenario scenario;
    scenario.c.file("A.TXT", "AYE");
    scenario.c.file("B.TXT", "BEE");
    // The hook runs at a wait after both files are tagged and before the key that moves on to
    // B.TXT is taken.
    scenario.frontend.whenRowShows(1, "FILE = A.TXT",
                                   [&] { std::filesystem::remove(scenario.c.root() / "B.TXT"); });
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);
    scenario.clickCell(3, 2);
    scenario.clickCommand(ScanButton, actionRowFor(2));
    scenario.script.key('c');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    // findRow gives 0 when no row matches, and row 0 can't be read.
    ASSERT_NE(row, 0) << scenario.dump();
    // Cuts off the 29 columns in front of the message.
    EXPECT_EQ(scenario.row(row).substr(29), errorText(53, 20));
}

// The directory itself gone: the path is not there.
TEST(Scan, ADirectoryRemovedMeanwhileEndsTheScanWithSeventySix) {
    Scenario scenario;
    scenario.c.file("SUB/A.TXT", "AYE");
    scenario.c.file("SUB/B.TXT", "BEE");
    scenario.frontend.whenRowShows(1, "FILE = A.TXT",
                                   [&] { std::filesystem::remove_all(scenario.c.root() / "SUB"); });
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);  // [SUB]
    // The click on [SUB] has replaced the listing, so the same cell now holds A.TXT.
    scenario.clickCell(3, 1);  // A.TXT
    scenario.clickCell(3, 2);  // B.TXT
    scenario.clickCommand(ScanButton, actionRowFor(4));
    scenario.script.key('c');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    ASSERT_NE(row, 0) << scenario.dump();
    EXPECT_EQ(scenario.row(row).substr(29), errorText(76, 20));
}

// A FIFO is refused at once instead of blocking the scan on a reader that never comes.
TEST(Scan, AFifoIsRefusedWithSeventyFive) {
    Scenario scenario;
    ASSERT_EQ(::mkfifo((scenario.c.root() / "PIPE").c_str(), 0600), 0);
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);
    scenario.clickCommand(ScanButton, actionRowFor(1));
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    ASSERT_NE(row, 0) << scenario.dump();
    EXPECT_EQ(scenario.row(row).substr(29), errorText(75, 20));
}

// Under tag-all the 103rd entry has no slot: 102 files are shown, then the walk fails with 9.
TEST(Scan, TagAllOverMoreThan102FilesFailsAtThe103rd) {
    Scenario scenario;
    for (int file = 100; file <= 202; ++file) scenario.c.file("F" + std::to_string(file), "x");
    scenario.clickDrive('C');
    scenario.clickCommand(TagAll, actionRowFor(103));
    scenario.clickCommand(ScanButton, actionRowFor(103));
    // One key per file shown: F100 to F201 fill slots 1 to 102, and the last key moves on to F202,
    // which fails.
    for (int file = 1; file <= 102; ++file) scenario.script.key('c');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    ASSERT_NE(row, 0) << scenario.dump();
    EXPECT_EQ(scenario.row(row).substr(29), errorText(9, 7));
    EXPECT_EQ(scenario.row(1), continued("F201"));
    EXPECT_EQ(scenario.state().selection[102], "F201");
}

}  // namespace
}  // namespace quorvex
