/*
 * Checks the table of bar commands, the mapping from a screen column to a button, and what a click
 * on the bar leads to. The scenario tests share one pattern: fill drive C, queue clicks and keys,
 * run until the shell waits for more input, then compare screen rows, colours and the shell state.
 * They cover a click with a name tagged, a click with nothing tagged, and a click after tag-all.
 * The queued steps act in order, so the drive must be clicked before an entry, and an entry before
 * its command.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/command_table.h"
#include "scenario.h"
#include "screens/button_texts.h"
#include "shell/command_bar.h"

namespace quorvex {
namespace {

using testing::CommandBarRow1;
using testing::CommandBarRow2;
using testing::Scenario;

// C:\ holds A.TXT, B.TXT and [SUB]: one entry row, the bar on rows 5 and 7.
constexpr int ActionRow = 5;

// The cells of row 3 are 13 columns apart, so the names can be clicked and their colours read at
// columns 2, 15 and 28. ActionRow holds only while the entries fit on that one row. The count in
// panelHeader must change together with the entries made here.
void fillDriveC(Scenario& scenario) {
    scenario.c.file("A.TXT", "a");
    scenario.c.file("B.TXT", "b");
    scenario.c.directory("SUB");
}

// One test compares this with the whole of row 25 and another searches a full screen for it, so
// the leading blanks count in both.
const std::string TargetDriveLine =
    std::string(19, ' ') + "** SELECT TARGET DRIVE THEN DIRECTORY **";

std::string panelHeader() {
    return std::string(19, ' ') + "C:\\ 3 FILES/DIRECTORIES.";
}

// The button texts are joined in table order and compared with the two bar rows as drawn, so a
// missing, doubled or misplaced button shows up as a different string.
TEST(CommandTable, HoldsTheTwentyButtonsInBarOrder) {
    std::string first, second;
    for (const Command& command : commandTable()) {
        (command.number <= 10 ? first : second) += buttonText(command.number).button;
        // The number alone decides what happens with nothing tagged: 5 still asks for a pattern, 6
        // to 10 wait for a click, and 11 goes straight on.
        NothingSelected question = command.number <= 5    ? NothingSelected::AskForPattern
                                   : command.number <= 10 ? NothingSelected::ClickToGoOn
                                                          : NothingSelected::Proceed;
        EXPECT_EQ(command.nothingSelected, question) << buttonText(command.number).button;
        EXPECT_NE(command.handler, nullptr) << buttonText(command.number).button;
        // Comparing addresses proves that the lookup hands out the table's own entry and not a
        // copy or a neighbour.
        EXPECT_EQ(&commandFor(command.number), &command);
    }
    EXPECT_EQ(first, CommandBarRow1);
    EXPECT_EQ(second, CommandBarRow2);
    EXPECT_EQ(commandFor(2).location, location::CopyMove);
    EXPECT_EQ(commandFor(19).location, location::Reset);
}

// A button is eight columns wide and its first column is dead. For k = 2, column 9 gives 0, while
// columns 10 and 16 both give 2.
TEST(CommandBar, AButtonCountsFromItsSecondColumnToItsLast) {
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(barButtonAt(8 * k - 7), 0) << k;
        EXPECT_EQ(barButtonAt(8 * k - 6), k) << k;
        EXPECT_EQ(barButtonAt(8 * k), k) << k;
    }
}

// Every command of the table from its button, with a name tagged; the ones not built yet show
// the dispatch screen, say so, and end with the click prompt.
TEST(CommandBar, EveryButtonEntersItsCommandOnThePreparedScreen) {
    for (const Command& command : commandTable()) {
        // A fresh scenario for each command keeps tags and screens of one from reaching the next.
        Scenario scenario;
        fillDriveC(scenario);
        scenario.clickDrive('C');
        // With a name tagged, commands 1 to 10 skip their nothing-selected question and go to
        // their own screen.
        scenario.clickCell(3, 2);  // B.TXT
        scenario.clickCommand(command.number, ActionRow);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput)
            << buttonText(command.number).button;
        const ShellState& state = scenario.state();
        EXPECT_EQ(state.commandNumber, command.number);
        std::string message =
            std::string(buttonText(command.number).button) + "\n" + scenario.dump();
        switch (command.number) {
            case 13:  // TAGALL: the panel again, every file tagged
                EXPECT_EQ(scenario.row(1), panelHeader()) << message;
                // The pattern takes the first place in the selection, where B.TXT stood before the
                // click.
                EXPECT_EQ(state.selection[1], "*.*");
                EXPECT_TRUE(state.tagAllMode && state.allTagged);
                break;
            case 19:  // RESET-: listed again, nothing tagged
                EXPECT_EQ(scenario.row(1), panelHeader()) << message;
                EXPECT_EQ(state.selection.count, 0);
                // Colour 10 is that of an untagged file; B.TXT would show 15 if its tag had
                // outlived the reset.
                EXPECT_EQ(scenario.colour(3, 15), 10);
                break;
            case 20:  // DRIVES
                EXPECT_EQ(scenario.row(8), std::string(32, ' ') + "Quorvex.") << message;
                break;
            case 1:  // COPY and MOVE: the chooser's drive screen
            case 2:
                EXPECT_EQ(scenario.row(25), TargetDriveLine) << message;
                break;
            case 3:  // DELETE: the list and its question
                EXPECT_EQ(scenario.row(5), std::string(29, ' ') + "B.TXT") << message;
                break;
            case 4:  // ATTRIB: the read-only question
                EXPECT_NE(scenario.findRow("SET TO READ ONLY (Y/N)?"), 0) << message;
                break;
            // These empty cases keep the commands out of the default branch, whose checks fit only
            // the dispatch screen. For them the loop checks just that the shell waits and that the
            // command number was stored.
            case 5:  // UN/ZIP, RENAME, SCAN, RUN, LIST and EDIT have scenarios of their own
            case 6:
            case 7:
            case 8:
            case 9:
            case 10:
                break;
            case 11:  // and so do the directory and disk commands
            case 12:
            case 14:
            case 15:
            case 16:
            case 17:
            case 18:
                break;
            default:
                EXPECT_EQ(scenario.row(1), "") << message;
                EXPECT_EQ(scenario.row(2), std::string(19, ' ') + "C:\\") << message;
                EXPECT_EQ(scenario.colour(2, 20), 14);
                EXPECT_EQ(scenario.row(3), "");
                EXPECT_EQ(scenario.row(4),
                          std::string(buttonText(command.number).button) + " is not available yet.")
                    << message;
                EXPECT_EQ(scenario.colour(4, 1), 15);
                EXPECT_EQ(scenario.row(6), std::string(25, ' ') + "LEFT CLICK TO CONTINUE")
                    << message;
                EXPECT_EQ(state.selection[1], "B.TXT");
        }
    }
}

TEST(CommandBar, TheEdgeColumnsOfTheBarStartCopyAndDrives) {
    Scenario scenario;
    fillDriveC(scenario);
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);
    // Column 2 is the first that counts for button 1. Column 80, clicked below on the second bar
    // row, is the last of the tenth button there, which is command 20.
    scenario.script.click(ActionRow, 2);  // COPY
    scenario.script.key(27);              // leaves the chooser's drive screen
    scenario.clickDrive('C');
    scenario.script.click(ActionRow + 2, 80);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    bool chooserShown = false;
    // The chooser has long been left when the run ends, so it has to be looked for among the
    // screens kept at earlier waits.
    for (const std::string& screen : scenario.frontend.screensAtWaits())
        chooserShown = chooserShown || screen.find(TargetDriveLine) != std::string::npos;
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(scenario.state().commandNumber, 20);
    EXPECT_EQ(scenario.row(8), std::string(32, ' ') + "Quorvex.") << scenario.dump();
}

TEST(NothingSelected, CommandsOneToFiveAskForAPattern) {
    struct Case {
        const char* answer;
        int tagCount;
        const char* firstName;
    };
    // An answer that tags nothing drops the command and brings the panel back; a pattern becomes
    // the single tag and DELETE goes on with it.
    const Case cases[] = {{"", 0, ""}, {"*.TXT", 1, "*.TXT"}};
    for (const Case& test : cases) {
        Scenario scenario;
        fillDriveC(scenario);
        scenario.clickDrive('C');
        scenario.clickCommand(3, ActionRow);  // DELETE
        scenario.script.type(test.answer).key(13);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        const ShellState& state = scenario.state();
        EXPECT_EQ(state.selection.count, test.tagCount);
        EXPECT_EQ(state.selection[1], test.firstName);
        bool tone = false;
        // Other tones may sound during the run, so one of 59 hertz anywhere among them is enough.
        for (const auto& played : scenario.script.tones()) tone = tone || played.hertz == 59;
        EXPECT_TRUE(tone);
        if (test.tagCount == 0) {
            EXPECT_EQ(scenario.row(1), panelHeader()) << scenario.dump();
            EXPECT_EQ(scenario.row(ActionRow), CommandBarRow1);
        } else {
            // Row 5 tells the two outcomes apart: it holds the bar on the panel, but the first
            // listed name on the DELETE screen. The pattern is listed as typed, not expanded to
            // A.TXT and B.TXT.
            EXPECT_EQ(scenario.row(5), std::string(29, ' ') + "*.TXT") << scenario.dump();
        }
    }
}

TEST(NothingSelected, TheQuestionStandsOnTheFirstBarRow) {
    Scenario scenario;
    fillDriveC(scenario);
    scenario.clickDrive('C');
    // No answer is queued, so the run stops with the question still on the screen. It replaces
    // only the first bar row; the second stays as drawn.
    scenario.clickCommand(1, ActionRow);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(ActionRow),
              "  *** NOTHING SELECTED!! Enter search parameter, or nothing to reset ?")
        << scenario.dump();
    EXPECT_EQ(scenario.colour(ActionRow, 3), 15);
    EXPECT_EQ(scenario.row(ActionRow + 2), CommandBarRow2);
}

TEST(NothingSelected, CommandsSixToTenWaitForAClickAndListAgain) {
    for (int commandNumber = 6; commandNumber <= 10; ++commandNumber) {
        Scenario scenario;
        fillDriveC(scenario);
        scenario.clickDrive('C');
        scenario.clickCommand(commandNumber, ActionRow);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        EXPECT_EQ(scenario.row(ActionRow),
                  std::string(21, ' ') + "NOTHING SELECTED! Left Click to continue.")
            << scenario.dump();
    }
    // The message names the left button, yet the right one ends the wait as well. The click at row
    // 30 lies clear of the entries and the bar, so it cannot tag a name or start a command.
    for (int button : {1, 2}) {
        Scenario scenario;
        fillDriveC(scenario);
        scenario.clickDrive('C');
        scenario.clickCommand(9, ActionRow);
        scenario.script.click(30, 30, button);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        EXPECT_EQ(scenario.row(1), panelHeader()) << scenario.dump();
        EXPECT_EQ(scenario.row(ActionRow), CommandBarRow1);
    }
}

TEST(TagAll, TagsEveryFileUntilAClickOnThePanelCancelsIt) {
    Scenario scenario;
    fillDriveC(scenario);
    scenario.clickDrive('C');
    scenario.clickCommand(13, ActionRow);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.colour(3, 2), 15) << scenario.dump();
    EXPECT_EQ(scenario.colour(3, 15), 15);
    // The directory keeps its own colour 13, as tag-all marks files only.
    EXPECT_EQ(scenario.colour(3, 28), 13);

    Scenario cancelled;
    fillDriveC(cancelled);
    cancelled.clickDrive('C');
    cancelled.clickCommand(13, ActionRow);
    cancelled.script.click(3, 14);  // even a gap column cancels
    ASSERT_EQ(cancelled.run(), Scenario::Outcome::WaitingForInput);
    const ShellState& state = cancelled.state();
    EXPECT_EQ(cancelled.colour(3, 2), 10) << cancelled.dump();
    EXPECT_EQ(state.selection.count, 0);
    EXPECT_FALSE(state.tagAllMode);
    // Cancelling empties the selection and ends tagAllMode but leaves allTagged set, so allTagged
    // alone does not mean that files are tagged.
    EXPECT_TRUE(state.allTagged);
}

// Unlike a click among the entries, a click on the bar keeps the tag-all selection and hands it to
// the command.
TEST(TagAll, ABarClickRunsTheCommandOnEveryFile) {
    Scenario scenario;
    fillDriveC(scenario);
    scenario.clickDrive('C');
    scenario.clickCommand(13, ActionRow);
    scenario.clickCommand(3, ActionRow);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(5), std::string(29, ' ') + "*.*") << scenario.dump();
    // The whole drive counts as one selection entry, the pattern, and not as one for each file.
    EXPECT_EQ(scenario.state().selection.count, 1);
    EXPECT_EQ(scenario.state().selection[1], "*.*");
}

}  // namespace
}  // namespace quorvex
