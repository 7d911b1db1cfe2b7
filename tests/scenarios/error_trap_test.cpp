/*
 * Brings the shell into failures and checks how its error trap reports them and where the user
 * ends up afterwards; one test covers the normal way out. A failure is provoked by queued input,
 * by a prepared host tree or environment, or by a frontend callback that changes something in
 * mid-run. run() then stops where the shell waits, either with the message still up or, when the
 * script also answers it, on the screen that follows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "machine/dos/drive_config.h"
#include "scenario.h"

namespace quorvex {
namespace {

using testing::Scenario;

// The title on row 8 is how these tests recognise the drive screen.
const std::string Title = std::string(32, ' ') + "Quorvex.";

std::string errorText(int code, int location) {
    return "ERROR  " + std::to_string(code) + "   AT LINE  " + std::to_string(location);
}

// The trap's line from column 30, in light magenta.
void expectErrorLine(Scenario& scenario, int code, int location) {
    // findRow gives 0 when no row matches, and the assertion then leaves this helper but not the
    // test that called it. Text index 29 is screen column 30.
    int row = scenario.findRow("ERROR");
    ASSERT_NE(row, 0) << scenario.dump();
    EXPECT_EQ(scenario.row(row).substr(29), errorText(code, location)) << scenario.dump();
    EXPECT_EQ(scenario.colour(row, 30), 13);
}

// The first run ends while the second message is up, which lets its text and colour be read and
// shows that C: is already current before a key is pressed. The second run adds that key and ends
// on the drive screen.
TEST(ErrorTrap, ANotReadyDriveGivesItsMessageMakesCCurrentAndReturnsTwice) {
    Scenario scenario;
    scenario.clickDrive('A');
    scenario.script.key('x');
    scenario.clickDrive('A');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("**** DISK DRIVE NOT READY !!!! PRESS ANY KEY");
    ASSERT_NE(row, 0) << scenario.dump();
    EXPECT_EQ(scenario.row(row).find('*'), 19u);
    EXPECT_EQ(scenario.colour(row, 20), 13);
    int prompt = scenario.findRow("PRESS A KEY TO CONTINUE.");
    ASSERT_GT(prompt, row);
    EXPECT_EQ(scenario.row(prompt).find('P'), 25u);
    EXPECT_EQ(scenario.machine().dos().currentDrive(), dos::DriveC);

    Scenario twice;
    twice.clickDrive('A');
    twice.script.key('x');
    twice.clickDrive('A');
    twice.script.key(27);
    ASSERT_EQ(twice.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(twice.row(8), Title) << twice.dump();
    EXPECT_EQ(twice.machine().dos().currentDrive(), dos::DriveC);
    EXPECT_FALSE(twice.state().targetMode);
}

// A filter typed at the too-many prompt makes the second capture's line too long: the capture
// is shared, so the failure reports location 20.
TEST(ErrorTrap, AFailureInTheCaptureReportsTheSharedLocation) {
    Scenario scenario;
    for (int file = 1; file <= 251; ++file) scenario.c.file("F" + std::to_string(file) + ".TXT");
    scenario.clickDrive('C');
    scenario.script.type(std::string(117, 'X')).key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    expectErrorLine(scenario, 5, 20);
}

// In SUB the two navigation entries come first, so INNER is the third cell; INNER is empty, so
// there [ PREV DIR ] is the first. The callback removes the tree once INNER's panel is shown, and
// the step back then fails with 76.
TEST(ErrorTrap, ADirectoryRemovedBehindTheShellsBackFailsNavigationAtTheSharedLocation) {
    Scenario scenario;
    scenario.c.directory("SUB/INNER");
    scenario.frontend.whenRowShows(1, "C:\\SUB\\INNER",
                                   [&] { std::filesystem::remove_all(scenario.c.root() / "SUB"); });
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);  // [SUB]
    scenario.clickCell(3, 3);  // [INNER]
    scenario.clickCell(3, 1);  // [ PREV DIR ]
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    expectErrorLine(scenario, 76, 20);
}

// Memory that runs out anywhere in the shell is failure 7, trapped as any other.
TEST(ErrorTrap, MemoryRunningOutIsFailureSeven) {
    Scenario scenario;
    scenario.c.file("ONE.TXT");
    // The exception is thrown from the callback while the panel is up, so it travels through the
    // shell's own calls to the trap.
    scenario.frontend.whenRowShows(1, "C:\\ 1 FILES", [] { throw std::bad_alloc(); });
    scenario.clickDrive('C');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    ASSERT_NE(row, 0) << scenario.dump();
    // The nine characters take in the blank after the 7, so a code such as 75 or 76 does not
    // match. The location is left unchecked.
    EXPECT_EQ(scenario.row(row).substr(29, 9), "ERROR  7 ") << scenario.dump();
}

TEST(ErrorTrap, AnyButtonOrEscapeAfterTheMessageGoesToTheDriveScreen) {
    // Here 0 stands for Escape and the other values are mouse buttons. Each gets its own Scenario
    // because the run ends on the drive screen.
    for (int button : {1, 2, 0}) {
        Scenario scenario;
        scenario.c.file("ONE.TXT");
        scenario.c.file("TWO.TXT");
        scenario.clickDrive('C');
        for (int tag = 1; tag <= 103; ++tag) scenario.clickCell(3, 1);
        if (button == 0)
            scenario.script.key(27);
        else
            scenario.script.click(40, 40, button);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << button;
        EXPECT_EQ(scenario.row(8), Title) << scenario.dump();
        EXPECT_EQ(scenario.findRow("ERROR"), 0);
    }
}

// Start-up's own capture may fail; the later captures still list names.
TEST(ErrorTrap, AFailedStartUpStillLeavesAWorkingShell) {
    Scenario scenario;
    scenario.c.file("ONE.TXT");
    dos::Environment& environment = scenario.machine().environment();
    environment.set("COMSPEC", "Z:\\MISSING.COM");
    // COMSPEC is put right while the start-up error is showing, before the queued click dismisses
    // it. Captures after that find the interpreter again, so the panel of C: can list ONE.TXT.
    scenario.frontend.whenRowShows(1, "ERROR",
                                   [&] { environment.set("COMSPEC", "Z:\\COMMAND.COM"); });
    scenario.script.click(40, 40);
    scenario.clickDrive('C');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_FALSE(scenario.state().startDirMode);
    EXPECT_EQ(scenario.row(1), std::string(19, ' ') + "C:\\ 1 FILES/DIRECTORIES.")
        << scenario.dump();
    EXPECT_EQ(scenario.row(3), " ONE.TXT");
}

// Drive D: is opened first so that ending on C: is a real change. Column 12 of row 18 lies on the
// [D] button, so the right click has to quit there and not open the drive.
TEST(Quit, ARightClickOrEscapeOnTheDriveScreenEndsOnCInLightGrey) {
    for (bool escape : {false, true}) {
        Scenario scenario;
        scenario.clickDrive('D');
        scenario.script.key(27);  // from the panel back to the drive screen
        if (escape)
            scenario.script.key(27);
        else
            scenario.script.click(18, 12, 2);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::Ended) << scenario.waitedScreen;
        EXPECT_EQ(scenario.machine().dos().currentDrive(), dos::DriveC);
        EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Text80x25);
        EXPECT_EQ(scenario.shell().screen.colour(), 7);
    }
}

// While the trap waits, the last row says what its number means; the next screen clears it.
TEST(ErrorTrap, TheLastRowSaysWhatTheNumberMeansInWords) {
    // fail only prepares files and queues input; the failure itself happens in run(). The words
    // are compared with the whole of row 60, so they start at column 1 and nothing may follow
    // them.
    struct Case {
        const char* what;
        std::function<void(Scenario&)> fail;
        const char* words;
    };
    const Case cases[] = {
        {"a rename onto a name in use",
         [](Scenario& scenario) {
             scenario.c.file("NOTE.TXT");
             scenario.c.file("OTHER.TXT");
             scenario.clickDrive('C');
             scenario.clickCell(3, 1);
             scenario.clickCommand(6, 5);  // RENAME
             scenario.script.type("OTHER.TXT").key(13);
         },
         "58: the new name is in use or access is refused"},
        {"a capture's line too long",
         [](Scenario& scenario) {
             for (int file = 1; file <= 251; ++file)
                 scenario.c.file("F" + std::to_string(file) + ".TXT");
             scenario.clickDrive('C');
             scenario.script.type(std::string(117, 'X')).key(13);
         },
         "5: refused: a command line too long, a place off the screen, or another refusal"},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        test.fail(scenario);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        ASSERT_NE(scenario.findRow("ERROR"), 0) << test.what << "\n" << scenario.dump();
        EXPECT_EQ(scenario.row(60), test.words) << test.what;
        EXPECT_EQ(scenario.colour(60, 1), 7) << test.what;
        // The click is queued only after the first run(), so row 60 can be read while the trap
        // waits and again once the drive screen has replaced it.
        scenario.script.click(30, 30);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        EXPECT_EQ(scenario.row(8), Title) << test.what;
        EXPECT_EQ(scenario.row(60), "") << test.what;
    }
}

}  // namespace
}  // namespace quorvex
