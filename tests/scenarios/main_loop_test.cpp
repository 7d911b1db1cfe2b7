/*
 * Drives the panel by scripted mouse clicks and keys and checks what it shows, tags and opens.
 * Each test first puts files on drive C:, then queues its input on a Scenario and calls run(),
 * which plays the queue until the shell waits for input that is not there. Only then are the
 * screen rows, the colours and the shell state read, so they describe the last screen and not the
 * steps before it. Rows, columns and cells count from 1, with cells starting at columns 2, 15, 28
 * and so on, 13 apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/dos/drive_config.h"
#include "scenario.h"

namespace quorvex {
namespace {

using testing::CommandBarRow1;
using testing::CommandBarRow2;
using testing::Scenario;

// The 19 blanks put the directory at column 20. The count covers whatever the panel lists, special
// entries included: C:\DOCS with two files, [DEEP], [ PREV DIR ] and [ ROOT DIR ] counts 5.
std::string header(const std::string& directory, int count) {
    return std::string(19, ' ') + directory + " " + std::to_string(count) + " FILES/DIRECTORIES.";
}

// C:\ holds A.TXT to G.TXT, [DOCS] and [UTIL]: rows 3 and 4, the bar on rows 6 and 8.
// C:\DOCS holds NOTE1.TXT, NOTE2.TXT, the two special entries and [DEEP] on row 3.
void fillDriveC(Scenario& scenario) {
    for (char name = 'A'; name <= 'G'; ++name) scenario.c.file(std::string{name} + ".TXT", "x");
    scenario.c.directory("UTIL");
    scenario.c.file("DOCS/NOTE1.TXT", "one");
    scenario.c.file("DOCS/NOTE2.TXT", "two");
    // One call makes both levels. DEEPER stays empty, so its panel holds just the two special
    // entries and its header counts 2.
    scenario.c.directory("DOCS/DEEP/DEEPER");
}

TEST(MainLoop, ThePanelShowsSixToARowWithDirectoriesInLightMagentaAndTheBarBelow) {
    Scenario scenario;
    fillDriveC(scenario);
    scenario.clickDrive('C');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1), header("C:\\", 9)) << scenario.dump();
    EXPECT_EQ(scenario.row(3),
              " A.TXT        B.TXT        C.TXT        D.TXT        E.TXT        F.TXT");
    EXPECT_EQ(scenario.row(4), " G.TXT        [DOCS]       [UTIL]");
    EXPECT_EQ(scenario.colour(3, 2), 10);
    EXPECT_EQ(scenario.colour(4, 15), 13);
    // Nine entries at six to a row fill rows 3 and 4; row 5 stays blank and the bar starts on row
    // 6.
    EXPECT_EQ(scenario.state().actionRow, 6);
    EXPECT_EQ(scenario.row(6), CommandBarRow1);
    EXPECT_EQ(scenario.row(7), "");
    EXPECT_EQ(scenario.row(8), CommandBarRow2);
    EXPECT_EQ(scenario.colour(6, 1), 11);
    EXPECT_EQ(scenario.colour(8, 80), 11);
}

TEST(MainLoop, TagsAreBrightWhiteInClickOrderAndAClickedTwiceNameIsHeldTwice) {
    Scenario scenario;
    fillDriveC(scenario);
    scenario.clickDrive('C');
    scenario.clickCell(4, 2);  // [DOCS]
    // NOTE2.TXT is clicked before NOTE1.TXT, so click order differs from panel order and the list
    // below shows which of the two is kept.
    scenario.clickCell(3, 2);
    scenario.clickCell(3, 1);
    scenario.clickCell(3, 1);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1), header("C:\\DOCS", 5)) << scenario.dump();
    EXPECT_EQ(scenario.row(3), " NOTE1.TXT    NOTE2.TXT    [ PREV DIR ] [ ROOT DIR ] [DEEP]");
    const SelectionList& selection = scenario.state().selection;
    ASSERT_EQ(selection.count, 3);
    EXPECT_EQ(selection[1], "NOTE2.TXT");
    EXPECT_EQ(selection[2], "NOTE1.TXT");
    EXPECT_EQ(selection[3], "NOTE1.TXT");
    EXPECT_EQ(scenario.colour(3, 2), 15);
    EXPECT_EQ(scenario.colour(3, 15), 15);
    EXPECT_EQ(scenario.colour(3, 28), 13);
}

TEST(MainLoop, DirectoryEntriesMoveAndDropTheTags) {
    struct Case {
        const char* name;
        int cell;  // on row 3 of C:\DOCS\DEEP: LEAF.TXT, [ PREV DIR ], [ ROOT DIR ], [DEEPER]
        const char* directory;
        int count;
    };
    const Case cases[] = {
        {"parent", 2, "C:\\DOCS", 5},
        {"root", 3, "C:\\", 9},
        {"subdirectory", 4, "C:\\DOCS\\DEEP\\DEEPER", 2},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        fillDriveC(scenario);
        // LEAF.TXT takes the first cell and so moves the special entries to cells 2 and 3 and
        // [DEEPER] to cell 4, the cells the cases click. It also gives the test a tag to lose.
        scenario.c.file("DOCS/DEEP/LEAF.TXT");
        scenario.clickDrive('C');
        scenario.clickCell(4, 2);  // [DOCS]
        scenario.clickCell(3, 5);  // [DEEP]
        scenario.clickCell(3, 1);  // LEAF.TXT, tagged and then dropped
        scenario.clickCell(3, test.cell);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.name;
        EXPECT_EQ(scenario.row(1), header(test.directory, test.count)) << test.name << "\n"
                                                                       << scenario.dump();
        EXPECT_EQ(scenario.state().selection.count, 0) << test.name;
    }
}

TEST(MainLoop, ADoubleClickOnADirectoryEntersItAndClicksNothingInIt) {
    Scenario scenario;
    scenario.c.file("DOCS/NOTE1.TXT", "one");
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);             // [DOCS], the only entry of C:\ ...
    scenario.script.click(3, 2, 1, 250);  // ... and again in the pause: NOTE1.TXT in C:\DOCS
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1), header("C:\\DOCS", 3)) << scenario.dump();
    EXPECT_EQ(scenario.state().selection.count, 0);
    // NOTE1.TXT is drawn in the cell where [DOCS] was, so a second click that got through would
    // have tagged it and turned it from 10 to 15.
    EXPECT_EQ(scenario.colour(3, 2), 10);
}

TEST(MainLoop, ClicksOnNoEntryChangeNothing) {
    Scenario scenario;
    fillDriveC(scenario);
    scenario.clickDrive('C');
    scenario.script.click(1, 20).click(2, 5);              // header rows
    // A cell takes 12 columns and the thirteenth is the gap: the first covers columns 2 to 13, the
    // sixth 67 to 78.
    scenario.script.click(3, 14).click(4, 79);             // gap columns
    scenario.script.click(4, 41).click(5, 2);              // cells past the last entry
    scenario.script.click(7, 2).click(50, 67);             // between and below the bar rows
    scenario.script.click(6, 1).click(6, 9).click(8, 73);  // the "[" of a button
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.state().selection.count, 0);
    EXPECT_EQ(scenario.row(1), header("C:\\", 9)) << scenario.dump();
    EXPECT_EQ(scenario.row(6), CommandBarRow1);
    EXPECT_EQ(scenario.colour(4, 2), 10);
}

TEST(MainLoop, TheNothingFoundMessageIsNoEntryToTag) {
    Scenario scenario;  // C:\ is empty
    scenario.clickDrive('C');
    // The message starts at column 28, which is where cell 3 begins, so this click lands on its
    // text; the next one lands on the blank cell 1.
    scenario.clickCell(3, 3);
    scenario.clickCell(3, 1);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(3), std::string(27, ' ') + "NO FILES OR DIRECTORIES") << scenario.dump();
    EXPECT_EQ(scenario.colour(3, 28), 10);
    EXPECT_EQ(scenario.state().selection.count, 0);
}

TEST(MainLoop, RightClickOrEscapeWithTagsGoesToTheDriveScreen) {
    for (bool escape : {false, true}) {
        Scenario scenario;
        fillDriveC(scenario);
        scenario.clickDrive('C');
        scenario.clickCell(3, 1);
        if (escape)
            scenario.script.key(27);
        else
            scenario.script.click(3, 2, 2);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        EXPECT_EQ(scenario.row(8), std::string(32, ' ') + "Quorvex.") << scenario.dump();
        // Dropped only by the Rescan after the next drive pick.
        EXPECT_EQ(scenario.state().selection.count, 1);
    }
}

TEST(MainLoop, FromTheHundredthTagTheWarningAndToneRepeatAndTheHundredAndThirdFails) {
    Scenario scenario;
    scenario.c.file("ONE.TXT");
    scenario.clickDrive('C');
    // One file is enough to reach the limit, because a name clicked again is added again.
    for (int tag = 1; tag <= 103; ++tag) scenario.clickCell(3, 1);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1),
              std::string(14, ' ') + "* MAXIMUM OF 100 FILES SELECTED. PICK AN OPTION BELOW *")
        << scenario.dump();
    EXPECT_EQ(scenario.colour(1, 15), 15);
    int warnings = 0;
    for (const auto& tone : scenario.script.tones()) warnings += tone.hertz == 100 ? 1 : 0;
    // Tags 100, 101 and 102 each sound the 100 hertz tone. The 103rd click fails before its tone
    // and leaves the count at 102.
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(scenario.state().selection.count, 102);
    int errorRow = scenario.findRow("ERROR");
    // findRow gives 0 when no row has the text, so this must hold before the row is read and cut
    // at column 30.
    ASSERT_NE(errorRow, 0) << scenario.dump();
    EXPECT_EQ(scenario.row(errorRow).substr(29), "ERROR  9   AT LINE  0");
    EXPECT_EQ(scenario.colour(errorRow, 30), 13);
}

}  // namespace
}  // namespace quorvex
