// Clicks at the pace a user makes them: each counts once, in order, on the screen it was made
// on; and keys that click only where the keyboard put the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/pc/keyboard.h"
#include "scenario.h"

namespace quorvex {
namespace {

using testing::CommandBarRow1;
using testing::Scenario;

constexpr char Enter = 13;
constexpr int QuickMs = 100;  // from one press to the next: a click held 100 ms, then the next

std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// C:\ holds F1.TXT to F6.TXT on row 3; the bar stands on rows 5 and 7.
void sixFiles(Scenario& scenario) {
    for (int number = 1; number <= 6; ++number)
        scenario.c.file("F" + std::to_string(number) + ".TXT", "x");
    scenario.clickDrive('C');
}

void quickClicksOnRowThree(Scenario& scenario, const std::vector<int>& cells) {
    bool first = true;
    for (int cell : cells) {
        scenario.script.click(3, 2 + 13 * (cell - 1), 1, first ? 1000 : QuickMs - 100);
        first = false;
    }
}

TEST(ClickPace, SixQuickClicksOnSixFilesTagAllSixInClickOrder) {
    Scenario scenario;
    sixFiles(scenario);
    quickClicksOnRowThree(scenario, {6, 1, 5, 2, 4, 3});
    scenario.clickCommand(3, 5);  // DELETE lists what it would delete
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    std::vector<std::string> listed;
    for (int row = 5; row <= 10; ++row) listed.push_back(scenario.row(row));
    std::vector<std::string> expected;
    for (int number : {6, 1, 5, 2, 4, 3})
        expected.push_back(blanks(29) + "F" + std::to_string(number) + ".TXT");
    EXPECT_EQ(listed, expected) << scenario.dump();
    EXPECT_EQ(scenario.row(11), blanks(14) + "Are you sure you want the above DELETED (Y/N)?");
}

// Tag-all re-colours the panel: a click made on it in the pause after [TAGALL] still counts.
TEST(ClickPace, AQuickClickAfterTagAllRunsTheCommandOnEveryFile) {
    Scenario scenario;
    sixFiles(scenario);
    scenario.clickCommand(13, 5);
    scenario.script.click(5, 21, 1, 200);  // [DELETE]
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(5), blanks(29) + "*.*") << scenario.dump();
}

// A click made while a key prompt or a line input waits is no click on the screen after it.
TEST(ClickPace, AClickAtAKeyPromptOrALineInputIsDroppedOnTheScreenThatFollows) {
    struct Case {
        const char* name;
        int command;         // on the bar of row 5
        const char* answer;  // ends the prompt; the panel is drawn again
    };
    const Case cases[] = {
        {"the delete question answered n", 3, "n"},
        {"the nothing-selected question answered with nothing", 1, "\r"},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        sixFiles(scenario);
        if (test.command == 3) scenario.clickCell(3, 1);
        scenario.clickCommand(test.command, 5);
        scenario.clickCell(3, 2);  // while the prompt waits
        scenario.script.type(test.answer, 1000);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.name;
        EXPECT_EQ(scenario.row(5), CommandBarRow1) << test.name << "\n" << scenario.dump();
        EXPECT_EQ(scenario.state().selection.count, 0) << test.name;
        EXPECT_EQ(scenario.colour(3, 15), 10) << test.name;
    }
}

// After a mouse click the driver's pointer is not drawn: Enter and the space bar do not click
// where it stands. Once the arrows move it, they do.
TEST(ClickPace, EnterAfterAMouseClickTagsNothingAndRunsNothing) {
    Scenario tagging;
    sixFiles(tagging);
    tagging.clickCell(3, 1);
    tagging.script.key(Enter).key(' ');
    ASSERT_EQ(tagging.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(tagging.state().selection.count, 1) << tagging.dump();

    Scenario running;
    sixFiles(running);
    running.clickCommand(6, 5);  // [RENAME] with nothing tagged: the message ...
    running.clickCommand(6, 5);  // ... ended by a click where the button stands
    running.script.key(Enter).key(' ');
    ASSERT_EQ(running.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(running.row(5), CommandBarRow1) << running.dump();
}

TEST(ClickPace, ArrowsThenEnterStillClickWhereThePointerIsDrawn) {
    Scenario scenario;
    sixFiles(scenario);
    scenario.clickCell(3, 1);
    scenario.script.key(pc::extendedKey(pc::scan::Right));
    scenario.script.key(Enter);  // F1.TXT again, now under the drawn pointer
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    const SelectionList& selection = scenario.state().selection;
    ASSERT_EQ(selection.count, 2) << scenario.dump();
    EXPECT_EQ(selection[2], "F1.TXT");
    EXPECT_TRUE(scenario.script.pointer().movedByKeys);
}

}  // namespace
}  // namespace quorvex
