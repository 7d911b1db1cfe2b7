/*
 * Checks how printing, tabbing, scrolling, clearing and reading back behave on the text screen
 * under its 80x60, 80x43 and 80x25 configurations. Every test makes its own video memory with a
 * screen over it and selects a configuration before anything else; it then acts through the screen
 * and compares the cursor and the cells. The printing rules run as a table of cases through one
 * shared test body. Several expectations rest on one state: text that ends in column 80 leaves the
 * cursor at column 81, and the move to the next row is held back until something more is printed.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/failure_of.h"
#include "support/screen_text.h"

namespace quorvex {
namespace {

using testing::failureOf;
using testing::rowText;
using testing::trimmedRow;

// Exactly one row wide: printed from column 1 it fills the row and leaves the cursor pending at
// column 81. Other has the same width in another letter, so a case can tell which print filled
// which row.
const std::string Full(80, 'a');
const std::string Other(80, 'b');

// Only as many characters as text holds are compared. A dot at its end therefore marks where
// printing stopped: "tail." says that column 5 was left alone.
struct RowExpectation {
    int row;
    std::string text;  // the row's first characters
};

// One start position, one action and the state it must leave. cursorColumn may be 81, the pending
// column, though moveCursor refuses 81 as a start. With rows empty only the cursor is checked.
struct PrintCase {
    const char* name;
    int startRow;
    int startColumn;
    std::function<void(TextScreen&)> print;
    int cursorRow;
    int cursorColumn;
    std::vector<RowExpectation> rows;
    // Test listings show the case's name rather than its bytes.
    friend void PrintTo(const PrintCase& printCase, std::ostream* out) { *out << printCase.name; }
};

class PrintingRules : public ::testing::TestWithParam<PrintCase> {};

// The dots go in after selectScreen, since a change of configuration blanks the cells and would
// wipe them. They are set in the video memory directly, so filling the grid neither moves the
// cursor nor scrolls.
TEST_P(PrintingRules, LeaveTheCursorAndTheCellsAsDescribed) {
    const PrintCase& test = GetParam();
    pc::VideoMemory video;
    TextScreen screen(video);
    screen.selectScreen(Configuration::Grid80x60);
    // Every row starts dirty, so cleared cells show.
    for (int row = 1; row <= 60; ++row)
        for (int column = 1; column <= 80; ++column) video.setCell(row, column, pc::Cell{'.', 7});
    screen.moveCursor(test.startRow, test.startColumn);
    test.print(screen);
    EXPECT_EQ(video.cursorRow(), test.cursorRow);
    EXPECT_EQ(video.cursorColumn(), test.cursorColumn);
    for (const RowExpectation& expected : test.rows)
        EXPECT_EQ(rowText(video, expected.row).substr(0, expected.text.size()), expected.text)
            << "row " << expected.row;
}

// The untouched part of a row, as the test body filled it.
std::string dots(int count) {
    return std::string(static_cast<std::size_t>(count), '.');
}

// Zones start at columns 1, 15, 29, 43 and 57, each 14 wide; from 57 or later the next zone is
// column 1 of the next row. Moving right to a zone or tab writes blanks over the cells passed,
// while ending a line leaves the rest of the row as it was. Text too long for the rest of its row
// starts on the next one: 10 characters at column 75 would reach 84, so they go to row 11. From
// column 71 they end at 80 and fit. Tab columns wrap at 80, so 85 becomes 5.
INSTANTIATE_TEST_SUITE_P(
    TextScreen, PrintingRules,
    ::testing::Values(PrintCase{"FullRowWithEndLineGoesOneRowOn",
                                5,
                                1,
                                [](TextScreen& s) { s.printText(Full, Ending::EndLine); },
                                6,
                                1,
                                {{5, Full}, {6, dots(80)}}},
                      PrintCase{"FullRowThenZonesAsTheCommandBar",
                                10,
                                1,
                                [](TextScreen& s) {
                                    // The row is full, so the cursor is pending at 81, past the
                                    // last zone: the zone move ends the line and gives row 11,
                                    // column 1.
                                    s.printText(Full, Ending::NextZone);
                                    // Empty text still moves a zone on, from column 1 to 15,
                                    // blanking 14 cells of row 11.
                                    s.printText("", Ending::NextZone);
                                    // Only 66 columns are left from column 15, so the 80
                                    // characters start on row 12. The line end then gives row 13,
                                    // not 14: a pending wrap and a line end make one move
                                    // together.
                                    s.printText(Other, Ending::EndLine);
                                },
                                13,
                                1,
                                {{10, Full}, {11, std::string(14, ' ') + dots(66)}, {12, Other}}},
                      PrintCase{
                          "TwoZonesThenTabBackEndsTheLine",
                          10,
                          1,
                          [](TextScreen& s) {
                              // Column 1 to 15, then 15 to 29 with the next call, which blanks
                              // columns 1 to 28.
                              s.printText("", Ending::NextZone);
                              s.printText("", Ending::NextZone);
                              // Column 26 lies left of 29, so the tab first ends the line and then
                              // blanks columns 1 to 25 of row 11.
                              s.tabTo(26);
                          },
                          11,
                          26,
                          {{10, std::string(28, ' ') + "."}, {11, std::string(25, ' ') + "."}}},
                      PrintCase{"TextThatDoesNotFitStartsTheNextRow",
                                10,
                                75,
                                [](TextScreen& s) { s.printText("0123456789", Ending::Stay); },
                                11,
                                11,
                                {{10, dots(80)}, {11, "0123456789."}}},
                      PrintCase{"TextThatFitsExactlyLeavesTheCursorPending",
                                10,
                                71,
                                [](TextScreen& s) { s.printText("0123456789", Ending::Stay); },
                                10,
                                81,
                                {{10, dots(70) + "0123456789"}, {11, dots(80)}}},
                      PrintCase{"PendingCursorWrapsBeforeTheNextCharacter",
                                10,
                                71,
                                [](TextScreen& s) {
                                    // Columns 71 to 80 are filled and the cursor stays on row 10
                                    // at column 81.
                                    s.printText("0123456789", Ending::Stay);
                                    // This character settles the pending wrap: it lands in row 11,
                                    // column 1, and the cursor follows at column 2.
                                    s.printText("x", Ending::Stay);
                                },
                                11,
                                2,
                                {{11, "x."}}},
                      PrintCase{"TextLongerThanARowRunsOn",
                                10,
                                1,
                                [](TextScreen& s) { s.printText(Full + "tail", Ending::Stay); },
                                11,
                                5,
                                {{10, Full}, {11, "tail."}}},
                      PrintCase{"ZoneFromColumn56GoesTo57",
                                10,
                                56,
                                [](TextScreen& s) { s.printText("", Ending::NextZone); },
                                10,
                                57,
                                {{10, dots(55) + " ."}}},
                      PrintCase{"ZoneFromColumn57EndsTheLine",
                                10,
                                57,
                                [](TextScreen& s) { s.printText("", Ending::NextZone); },
                                11,
                                1,
                                {{10, dots(80)}}},
                      PrintCase{"ZoneFromThePendingColumnEndsTheLine",
                                10,
                                1,
                                [](TextScreen& s) { s.printText(Full, Ending::NextZone); },
                                11,
                                1,
                                {}},
                      PrintCase{"NumberHasASignPlaceAndABlankAfter",
                                10,
                                1,
                                [](TextScreen& s) { s.printNumber(42, Ending::Stay); },
                                10,
                                5,
                                {{10, " 42 ."}}},
                      PrintCase{"NegativeNumberShowsItsSign",
                                10,
                                1,
                                [](TextScreen& s) { s.printNumber(-7, Ending::Stay); },
                                10,
                                4,
                                {{10, "-7 ."}}},
                      PrintCase{"TabToTheCursorsOwnColumnPrintsNothing",
                                10,
                                26,
                                [](TextScreen& s) { s.tabTo(26); },
                                10,
                                26,
                                {{10, dots(80)}}},
                      PrintCase{"TabBeyondTheRowWrapsItsColumn",
                                10,
                                1,
                                [](TextScreen& s) { s.tabTo(85); },
                                10,
                                5,
                                {{10, "    ."}}},
                      PrintCase{"TabBelowOneIsColumnOne",
                                10,
                                3,
                                [](TextScreen& s) { s.tabTo(-4); },
                                11,
                                1,
                                {{10, dots(80)}}},
                      PrintCase{"EmptyTextWithEndLineOnlyEndsTheLine",
                                10,
                                1,
                                [](TextScreen& s) { s.printText("", Ending::EndLine); },
                                11,
                                1,
                                {{10, dots(80)}}}),
    [](const ::testing::TestParamInfo<PrintCase>& printCase) {
        // GoogleTest takes this as the test's name suffix, so each case name must be unique and
        // hold only letters, digits and underscores.
        return std::string(printCase.param.name);
    });

// The parameter is the row on which the line ends.
class LineEndAtTheBottom : public ::testing::TestWithParam<int> {};

// Row 60 lies outside the scroll region. Ending a line on row 59 or on row 60 moves rows 2 to 59
// up by one, blanks row 59 and puts the cursor there, with row 60 untouched.
TEST_P(LineEndAtTheBottom, ScrollsRowsOneTo59AndKeepsTheLastRow) {
    pc::VideoMemory video;
    TextScreen screen(video);
    screen.selectScreen(Configuration::Grid80x60);
    for (int row = 1; row <= 60; ++row) {
        // Each row is addressed on its own and printed with Stay, so filling the grid never ends a
        // line and nothing scrolls early.
        screen.moveCursor(row, 1);
        screen.printText("row " + std::to_string(row), Ending::Stay);
    }
    screen.moveCursor(GetParam(), 10);
    screen.endLine();
    EXPECT_EQ(trimmedRow(video, 1), "row 2");
    EXPECT_EQ(trimmedRow(video, 58), "row 59");
    EXPECT_EQ(trimmedRow(video, 59), "");
    EXPECT_EQ(trimmedRow(video, 60), "row 60");
    EXPECT_EQ(video.cursorRow(), 59);
    EXPECT_EQ(video.cursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(TextScreen, LineEndAtTheBottom, ::testing::Values(59, 60));

// While a wrap is pending, the screen's cursorRow names the row the next character will land on,
// whereas the video memory's cursor still stands on the full row.
TEST(TextScreen, CursorRowIsWhereTheNextCharacterGoes) {
    pc::VideoMemory video;
    TextScreen screen(video);
    screen.selectScreen(Configuration::Grid80x60);
    struct Case {
        int row;
        int expected;
    };
    // Rows 10 and 58 give the row below. From 59 and 60 the next character would scroll the
    // region, so the answer is 59 for both.
    for (Case test : {Case{10, 11}, Case{58, 59}, Case{59, 59}, Case{60, 59}}) {
        screen.moveCursor(test.row, 1);
        screen.printText(Full, Ending::Stay);
        EXPECT_EQ(screen.cursorRow(), test.expected) << "row " << test.row;
    }
    // With no wrap pending it is simply the cursor's own row.
    screen.moveCursor(7, 3);
    EXPECT_EQ(screen.cursorRow(), 7);
}

TEST(TextScreen, ReadCellGivesTheCharacterWhateverTheColourAndBlankForEmptyShapes) {
    pc::VideoMemory video;
    TextScreen screen(video);
    screen.selectScreen(Configuration::Grid80x60);
    // Marks all 60 rows, so the check after clearing also covers row 60, which scrolling leaves
    // alone.
    for (int row = 1; row <= 60; ++row) video.setCell(row, 1, pc::Cell{'#', 7});
    screen.clearScreen();
    for (int row = 1; row <= 60; ++row)
        for (int column = 1; column <= 80; ++column) ASSERT_EQ(screen.readCell(row, column), 32);
    EXPECT_EQ(video.cursorRow(), 1);
    EXPECT_EQ(video.cursorColumn(), 1);
    screen.setColour(13);
    screen.moveCursor(3, 2);
    screen.printText("A", Ending::Stay);
    EXPECT_EQ(screen.readCell(3, 2), 65);
    EXPECT_EQ(video.cell(3, 2).colour, 13);
    // Character 0 is stored as it is but reads back as a blank, 32.
    video.setCell(4, 4, pc::Cell{0, 7});
    EXPECT_EQ(screen.readCell(4, 4), 32);
    // Codes above 127 must come back unsigned: 196, not -60.
    video.setCell(4, 5, pc::Cell{196, 7});
    EXPECT_EQ(screen.readCell(4, 5), 196);
}

// Rows and columns count from 1, so 0 is refused as well as 61 and 81. The last cell, 60 and 80,
// gives 0, meaning that nothing was thrown. The limit follows the configuration: with 25 rows, row
// 26 fails.
TEST(TextScreen, PositionsOutsideTheGridFailWith5) {
    pc::VideoMemory video;
    TextScreen screen(video);
    screen.selectScreen(Configuration::Grid80x60);
    EXPECT_EQ(failureOf([&] { screen.readCell(61, 1); }), 5);
    EXPECT_EQ(failureOf([&] { screen.readCell(1, 81); }), 5);
    EXPECT_EQ(failureOf([&] { screen.readCell(0, 1); }), 5);
    EXPECT_EQ(failureOf([&] { screen.moveCursor(1, 81); }), 5);
    EXPECT_EQ(failureOf([&] { screen.moveCursor(61, 1); }), 5);
    EXPECT_EQ(failureOf([&] { screen.readCell(60, 80); }), 0);
    screen.selectScreen(Configuration::Text80x25);
    EXPECT_EQ(failureOf([&] { screen.readCell(26, 1); }), 5);
}

// Selecting the same configuration again changes neither cells nor cursor, which stays at 40 + 4 =
// 44. Another configuration blanks the cells and homes the cursor; row 30 exists in both grids, so
// the blank read there comes from clearing.
TEST(TextScreen, SelectingTheConfigurationInForceKeepsTheScreen) {
    pc::VideoMemory video;
    TextScreen screen(video);
    screen.selectScreen(Configuration::Grid80x60);
    screen.moveCursor(30, 40);
    screen.printText("kept", Ending::Stay);
    screen.selectScreen(Configuration::Grid80x60);
    EXPECT_EQ(screen.readCell(30, 40), 'k');
    EXPECT_EQ(video.cursorRow(), 30);
    EXPECT_EQ(video.cursorColumn(), 44);
    screen.selectScreen(Configuration::Grid80x43);
    EXPECT_EQ(screen.rows(), 43);
    EXPECT_EQ(screen.readCell(30, 40), 32);
    EXPECT_EQ(video.cursorRow(), 1);
    EXPECT_EQ(video.cursorColumn(), 1);
}

// The last row stays out of the scroll region here too: a line ended on row 43 puts the cursor on
// row 42 and leaves "last" in place.
TEST(TextScreen, The80x43ScrollRegionEndsAtRow42) {
    pc::VideoMemory video;
    TextScreen screen(video);
    screen.selectScreen(Configuration::Grid80x43);
    screen.moveCursor(43, 1);
    screen.printText("last", Ending::EndLine);
    EXPECT_EQ(video.cursorRow(), 42);
    EXPECT_EQ(trimmedRow(video, 43), "last");
}

}  // namespace
}  // namespace quorvex
