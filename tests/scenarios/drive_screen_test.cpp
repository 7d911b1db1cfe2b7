/*
 * Checks the screen where a drive is picked: its text and colours, which clicks count as a button,
 * and what opening a drive leads to. Most tests queue input on a Scenario, call run() until the
 * shell waits again, and then read rows, colours and DOS state. The column test calls
 * driveLetterAt directly, and one test enters driveSelect through runStep to start from another
 * video mode.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/dos/drive_config.h"
#include "scenario.h"
#include "screens/drive_select.h"

namespace quorvex {
namespace {

using testing::Scenario;

TEST(DriveScreen, IsDrawnAsTheHomeScreenAfterStartUp) {
    Scenario scenario;
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.state().startDir, "Z:\\");
    struct Line {
        int row, column, colour;
        std::string text;
    };
    const Line lines[] = {
        {8, 33, 11, "Quorvex."},
        {10, 22, 14, "Version 0.1, a shell for DOS drives"},
        {15, 30, 10, "SELECT THE DRIVE:-"},
        {30, 20, 14, "CURRENT WORKING DIRECTORY = Z:\\"},
        {32, 1, 15,
         "THE OPTIONS WILL RUN IF LOCATED IN THE ABOVE DIRECTORY OR THE FOLLOWING PATH:-"},
        {34, 16, 7, "PATH=Z:\\"},
    };
    // The whole row is compared, so a line at column 33 must have exactly 32 blanks before it and
    // nothing after it. The colour is checked at the first character only.
    for (const Line& line : lines) {
        EXPECT_EQ(scenario.row(line.row), std::string(line.column - 1, ' ') + line.text)
            << scenario.dump();
        EXPECT_EQ(scenario.colour(line.row, line.column), line.colour) << line.text;
    }
    // One blank and 26 buttons of three characters fill columns 2 to 79, so column 79 is the
    // closing bracket of [Z].
    std::string buttons = " ";
    for (char letter = 'A'; letter <= 'Z'; ++letter) buttons += std::string{'[', letter, ']'};
    EXPECT_EQ(scenario.row(18), buttons);
    EXPECT_EQ(scenario.colour(18, 79), 10);
    EXPECT_EQ(scenario.row(25), "");
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
}

// Each letter owns three columns from column 2 on: 8 gives (8 - 2) / 3 = 2, the third letter, C.
// Columns 1 and 80 lie just outside the row of buttons.
TEST(DriveScreen, TheLetterComesFromTheColumnOfTheButtonRow) {
    struct Case {
        int column;
        char letter;  // 0: no drive
    };
    const Case cases[] = {{1, 0},   {2, 'A'}, {3, 'A'},  {4, 'A'},  {5, 'B'},
                          {7, 'B'}, {8, 'C'}, {77, 'Z'}, {79, 'Z'}, {80, 0}};
    for (Case test : cases) EXPECT_EQ(driveLetterAt(test.column), test.letter) << test.column;
}

TEST(DriveScreen, ClicksBesideTheButtonsAreIgnoredAndADriveOpensItsRoot) {
    Scenario scenario;
    scenario.c.file("README.TXT", "hello");
    // Column 8 belongs to [C] on row 18, so the clicks on rows 17 and 19 test the row alone, and
    // those at columns 1 and 80 the two ends.
    scenario.script.click(18, 1).click(18, 80).click(17, 8).click(19, 8);
    scenario.script.click(18, 8);  // the "[" of [C]
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1), std::string(19, ' ') + "C:\\ 1 FILES/DIRECTORIES.")
        << scenario.dump();
    EXPECT_EQ(scenario.machine().dos().currentDrive(), dos::DriveC);
}

TEST(DriveScreen, ADriveLeftInADirectoryIsOpenedAtItsRoot) {
    Scenario scenario;
    scenario.d.directory("SUB");
    scenario.d.file("SUB/X.TXT");
    // Drives count from 0 for A, so 3 is D. The count of 1 in the header is SUB itself; a panel of
    // D:\SUB would list X.TXT and the navigation entries.
    scenario.machine().dos().setCurrentDrive(3);
    scenario.machine().dos().changeDirectory("D:\\SUB");
    scenario.clickDrive('D');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1), std::string(19, ' ') + "D:\\ 1 FILES/DIRECTORIES.")
        << scenario.dump();
    EXPECT_EQ(scenario.row(3), " [SUB]");
}

// RUN, LIST and EDIT leave the 80x25 screen in force; the drive screen needs its 60 rows.
TEST(DriveScreen, SelectsTheProgramsScreenBeforeItDraws) {
    Scenario scenario;
    ASSERT_EQ(scenario.runStep([](Shell& shell) {
        shell.screen.selectScreen(Configuration::Text80x25);
        driveSelect(shell);
    }),
              Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
    EXPECT_EQ(scenario.row(30), std::string(19, ' ') + "CURRENT WORKING DIRECTORY =");
}

// The exception passes out of run() instead of being turned into an outcome.
TEST(DriveScreen, AClosedFrontEndEndsTheProgramAtOnce) {
    Scenario scenario;
    scenario.script.close();
    EXPECT_THROW(scenario.run(), FrontendClosed);
}

}  // namespace
}  // namespace quorvex
