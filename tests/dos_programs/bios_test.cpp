// The BIOS as DOS programs call it: the screen through INT 10h and video memory, the keys
// through INT 16h, the mouse, and the ticks.
#include <string>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, Int10hPaintsWritesAndAnswersAsTheBiosDoes) {
    video().setMode(pc::VideoMode::Text80x25);
    EXPECT_EQ(runProgram("video"), 0) << screen();
    EXPECT_EQ(video().cell(3, 1), (pc::Cell{' ', 0x1F}));
    EXPECT_EQ(video().cell(5, 80), (pc::Cell{' ', 0x1F}));
    EXPECT_EQ(video().cell(6, 1), (pc::Cell{' ', 0x07}));
    EXPECT_EQ(video().cell(6, 11), (pc::Cell{'B', 0x4F}));
    EXPECT_EQ(video().cell(6, 12), (pc::Cell{'A', 0x4F}));
    EXPECT_EQ(video().cell(6, 14), (pc::Cell{' ', 0x07}));
    EXPECT_EQ(video().cell(8, 1), (pc::Cell{'h', 0x2E}));
    EXPECT_EQ(video().cell(8, 2), (pc::Cell{'i', 0x2E}));
    EXPECT_FALSE(video().cursorVisible());  // shown while it ran, as the screen was after
}

// At the prompt's 80x43 screen a program may set its own mode; the prompt's screen, with what
// was on it, comes back after.
TEST_F(DosProgramTest, AModeTheProgramSetsIsItsOwnAndThePromptsScreenComesBack) {
    install("rows");
    video().setMode(pc::VideoMode::Grid80x43);
    video().setCell(40, 1, pc::Cell{'P', 7});
    commandInterpreterMain(machine(), "/C ROWS 3");
    EXPECT_EQ(video().mode(), pc::VideoMode::Grid80x43);
    EXPECT_EQ(row(40), "P");
    // With no mode of its own it writes on the prompt's screen, which has 43 rows.
    tree.file("CHECK.BAT", "@ROWS\r\n@IF ERRORLEVEL 42 ECHO forty-two\r\n");
    run("CHECK");
    EXPECT_EQ(row(42), "last rowforty-two") << screen();  // the echo's line feed scrolled
    // The 8x8 font gives 80x25 text 50 rows; the screen it started on comes back.
    video().setMode(pc::VideoMode::Text80x25);
    EXPECT_EQ(runProgram("rows", "8"), 49);
    EXPECT_EQ(video().mode(), pc::VideoMode::Text80x50);
    video().setMode(pc::VideoMode::Text80x25);
    commandInterpreterMain(machine(), "/C ROWS 8");
    EXPECT_EQ(video().mode(), pc::VideoMode::Text80x25);
}

// Modes 0 and 1 have 40 columns: video memory's rows are 80 bytes long there.
TEST_F(DosProgramTest, TheFortyColumnModesLayVideoMemoryOutFortyCellsARow) {
    video().setMode(pc::VideoMode::Text80x25);
    EXPECT_EQ(runProgram("forty"), 40);
    EXPECT_EQ(video().mode(), pc::VideoMode::Text40x25);
    EXPECT_EQ(video().cell(2, 1), (pc::Cell{'Z', 0x2F})) << screen();
}

TEST_F(DosProgramTest, Int16hGivesTheQueuedKeysWithTheirScanCodes) {
    script.key('a', 0).key('\r', 0).key(pc::extendedKey(pc::scan::F1), 0);
    EXPECT_EQ(runProgram("keys"), 0);
}

TEST_F(DosProgramTest, Int33hReportsThePointerAndItsButtonInTheModesPixels) {
    video().setMode(pc::VideoMode::Text80x25);
    script.press(3, 11, 1, 0);
    EXPECT_EQ(runProgram("mouse"), 10 + 16 * 2);
    // With the pointer shown, the arrow keys are still the program's.
    script.key(pc::extendedKey(pc::scan::Down), 0);
    EXPECT_EQ(runProgram("mouse", "K"), pc::scan::Down);
}

TEST_F(DosProgramTest, TheTickCountMovesOnWithTheClockAndBothWaysOfReadingItAgree) {
    int ticks = runProgram("ticks");
    EXPECT_GE(ticks, 9);  // ten halts of about a tick each
    EXPECT_LE(ticks, 11);
    // A second holds 18.2 ticks: 18 or 19 of them end inside it, as the timer's phase falls.
    int second = runProgram("ticks", "W");
    EXPECT_GE(second, 18);
    EXPECT_LE(second, 19);
}

}  // namespace
}  // namespace quorvex::testing
