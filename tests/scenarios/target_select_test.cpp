/*
 * Plays scripted clicks and keys into the target chooser and checks the screen, the shell state
 * and the DOS drive that each ending leaves behind. Input is queued before the chooser starts,
 * since the script cannot wait for it. Endings that return a result go through runChooser; the
 * drive screen's cancel and the drive failure leave targetSelect by another way, so those tests
 * call it directly inside runStep and catch what comes out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/failure.h"
#include "scenario.h"
#include "screens/target_select.h"
#include "shell/error_trap.h"
#include "support/failure_of.h"

namespace quorvex {
namespace {

using testing::failureOf;
using testing::Scenario;

using enum ChooserResult;

// D:\ holds [SUB] and READ.ME (left out by the " *." filter); D:\SUB holds [INNER].
// Each listing has one entry row, so the execute line is row 5 and the "From" line row 7.
void fillDriveD(Scenario& scenario) {
    scenario.d.file("READ.ME");
    scenario.d.directory("SUB/INNER");
}

// The result is stored only when targetSelect returns. If the script runs out first it stays
// Waiting, so tests assert the outcome before they look at the result.
struct ChooserRun {
    Scenario::Outcome outcome = Scenario::Outcome::Ended;
    ChooserResult result = Waiting;
};

ChooserRun runChooser(Scenario& scenario) {
    scenario.shell().screen.selectScreen(Configuration::Grid80x60);
    // Only the state's string is set; no test here creates DOCS on drive C:.
    scenario.state().currentDir = "C:\\DOCS";
    ChooserRun run;
    run.outcome = scenario.runStep([&](Shell& shell) { run.result = targetSelect(shell); });
    return run;
}

TEST(TargetSelect, ConfirmedOnTheRootOfTheDriveClicked) {
    Scenario scenario;
    fillDriveD(scenario);
    std::string fromLine;
    scenario.frontend.whenRowShows(7, "From", [&] { fromLine = scenario.row(7); });
    scenario.clickDrive('D');
    // The execute line fills all 80 columns (23 stars, 34 characters of text, 23 stars), so column
    // 70 hits the stars to the right of the text.
    scenario.script.click(5, 70);
    ChooserRun run = runChooser(scenario);
    ASSERT_EQ(run.outcome, Scenario::Outcome::Ended) << scenario.waitedScreen;
    EXPECT_EQ(run.result, Confirmed);
    EXPECT_EQ(fromLine, std::string(24, ' ') + "From C:\\DOCS to D:\\");
    const ShellState& state = scenario.state();
    EXPECT_EQ(state.targetDir, "D:\\");
    EXPECT_EQ(state.targetDrive, "D:");
    // The source is still the directory runChooser set, although DOS now stands on D: (drive 3,
    // counting A: as 0).
    EXPECT_EQ(state.sourceDir, "C:\\DOCS");
    EXPECT_FALSE(state.targetMode);
    EXPECT_EQ(scenario.machine().dos().currentDrive(), 3);
    EXPECT_EQ(scenario.row(5), "");
    EXPECT_EQ(scenario.machine().video().cursorRow(), 10);
    EXPECT_EQ(scenario.machine().video().cursorColumn(), 1);
    EXPECT_EQ(scenario.shell().screen.colour(), 15);
}

TEST(TargetSelect, ConfirmedInASubdirectoryKeepsTheSourceDirectory) {
    Scenario scenario;
    fillDriveD(scenario);
    std::string fromLine;
    scenario.frontend.whenRowShows(1, "D:\\SUB", [&] { fromLine = scenario.row(7); });
    scenario.clickDrive('D');
    // Were one of these taken as a pick of [SUB], the next click would open [INNER] and the target
    // would no longer be D:\SUB.
    scenario.script.click(2, 2).click(3, 14).click(3, 41);  // ignored
    scenario.clickCell(3, 1);                               // [SUB]
    scenario.script.click(5, 1);
    ChooserRun run = runChooser(scenario);
    ASSERT_EQ(run.outcome, Scenario::Outcome::Ended) << scenario.waitedScreen;
    EXPECT_EQ(run.result, Confirmed);
    EXPECT_EQ(fromLine, std::string(24, ' ') + "From C:\\DOCS to D:\\SUB");
    EXPECT_EQ(scenario.state().targetDir, "D:\\SUB");
    EXPECT_EQ(scenario.state().targetDrive, "D:");
    EXPECT_EQ(scenario.machine().dos().currentDirectory(3), "\\SUB");
}

TEST(TargetSelect, CancelledOnTheListingKeepsTargetModeAndTheScreen) {
    for (bool escape : {false, true}) {
        Scenario scenario;
        fillDriveD(scenario);
        scenario.clickDrive('D');
        // Key 27 is Escape. The click uses button 2 on the row where button 1 confirms, so the
        // button decides, not the place.
        if (escape)
            scenario.script.key(27);
        else
            scenario.script.click(5, 10, 2);  // over the execute line
        ChooserRun run = runChooser(scenario);
        ASSERT_EQ(run.outcome, Scenario::Outcome::Ended) << scenario.waitedScreen;
        EXPECT_EQ(run.result, Cancelled);
        EXPECT_TRUE(scenario.state().targetMode);
        // The count is 1 because only [SUB] is listed.
        EXPECT_EQ(scenario.row(1), std::string(19, ' ') + "D:\\ 1 FILES/DIRECTORIES.")
            << scenario.dump();
        EXPECT_EQ(scenario.row(3), " [SUB]");
        EXPECT_EQ(scenario.row(5), std::string(23, '*') + " LEFT CLICK HERE TO EXECUTE FILES " +
                                       std::string(23, '*'));
        EXPECT_EQ(scenario.colour(5, 1), 11);
        EXPECT_EQ(scenario.row(6), "");
        EXPECT_EQ(scenario.colour(7, 25), 15);
        // Quit only leaves target mode.
        EXPECT_EQ(quit(scenario.shell()), State::DriveSelect);
        EXPECT_FALSE(scenario.state().targetMode);
    }
}

TEST(TargetSelect, CancelledOnItsDriveScreenJumpsToQuit) {
    Scenario scenario;
    scenario.script.click(18, 1).click(10, 10);  // ignored
    scenario.script.click(18, 12, 2);
    std::optional<State> jumped;
    scenario.runStep([&](Shell& shell) {
        shell.screen.selectScreen(Configuration::Grid80x60);
        shell.state.currentDir = "C:\\";
        // Caught inside the step, so jumped stays empty, and the assertion below fails, if
        // targetSelect returns normally or the script runs out.
        try {
            targetSelect(shell);
        } catch (const Jump& jump) {
            jumped = jump.next;
        }
    });
    ASSERT_EQ(jumped, State::Quit) << scenario.waitedScreen;
    EXPECT_TRUE(scenario.state().targetMode);
    EXPECT_EQ(scenario.row(8), "");
    EXPECT_EQ(scenario.row(15), std::string(29, ' ') + "SELECT THE DRIVE:-");
    EXPECT_EQ(scenario.row(25), std::string(19, ' ') + "** SELECT TARGET DRIVE THEN DIRECTORY **");
    EXPECT_EQ(scenario.colour(25, 20), 15);
    EXPECT_EQ(scenario.row(30), "");
}

TEST(TargetSelect, ANotReadyDriveFailsOutOfTheChooser) {
    Scenario scenario;
    scenario.clickDrive('A');
    int code = 0;
    scenario.runStep([&](Shell& shell) { code = failureOf([&] { targetSelect(shell); }); });
    EXPECT_EQ(code, failureNumber(FailureCode::DiskNotReady));
}

}  // namespace
}  // namespace quorvex
