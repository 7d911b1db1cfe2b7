// The keys a mouse user reaches for at the drive screen, the panel and the chooser, the help
// screen, and the line that tells the entry under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "machine/pc/keyboard.h"
#include "scenario.h"

namespace quorvex {
namespace {

using testing::CommandBarRow1;
using testing::Scenario;

constexpr char Enter = 13, Escape = 27, Tab = 9;
const std::string ShiftTab = pc::extendedKey(15);
const std::string F1 = pc::extendedKey(pc::scan::F1);

std::string header(const std::string& directory, int count) {
    return std::string(19, ' ') + directory + " " + std::to_string(count) + " FILES/DIRECTORIES.";
}

TEST(ClickKeys, ADriveLetterPicksThatDriveOnBothFormsOfTheDriveScreen) {
    Scenario full;
    full.c.file("A.TXT", "a");
    full.script.key('c');
    ASSERT_EQ(full.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(full.row(1), header("C:\\", 1)) << full.dump();

    Scenario target;
    target.c.file("A.TXT", "a");
    target.d.directory("BACK");
    target.clickDrive('C');
    target.clickCell(3, 1);
    target.clickCommand(1, 5);  // COPY: the drive screen in its target form
    target.script.key('d');
    ASSERT_EQ(target.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_NE(target.findRow("From C:\\ to D:\\"), 0) << target.dump();
}

// The letter of a drive that does not exist beeps and the screen stays, in both forms.
TEST(ClickKeys, TheLetterOfNoDriveBeepsAndTheDriveScreenStays) {
    Scenario full;
    full.script.key('q');
    ASSERT_EQ(full.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_NE(full.findRow("SELECT THE DRIVE:-"), 0) << full.dump();
    EXPECT_NE(full.findRow("CURRENT WORKING DIRECTORY"), 0) << full.dump();
    auto bells = [](Scenario& scenario) {
        const auto& tones = scenario.script.tones();
        return std::count_if(tones.begin(), tones.end(),
                             [](const auto& t) { return t.hertz == 0; });
    };
    EXPECT_EQ(bells(full), 1);

    Scenario target;
    target.c.file("A.TXT", "a");
    target.clickDrive('C');
    target.clickCell(3, 1);
    target.clickCommand(1, 5);  // COPY: the drive screen in its target form
    target.script.key('q');
    ASSERT_EQ(target.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_NE(target.findRow("** SELECT TARGET DRIVE THEN DIRECTORY **"), 0) << target.dump();
    EXPECT_EQ(bells(target), 1);
}

// Tab goes from the first entry on across the bar, Shift+Tab back; Enter clicks where it is.
TEST(ClickKeys, TabReachesTheFirstEntryThenTheBarAndEnterClicksThere) {
    Scenario scenario;
    scenario.c.file("A.TXT", "a");
    scenario.c.file("B.TXT", "b");
    scenario.clickDrive('C');
    scenario.script.key(Tab).key(Enter);          // A.TXT
    scenario.script.key(Tab).key(Tab).key(Tab);   // B.TXT, then [-COPY-], then [-MOVE-]
    scenario.script.key(ShiftTab).key(ShiftTab);  // back to [-COPY-], then B.TXT
    scenario.script.key(Enter);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    const SelectionList& selection = scenario.state().selection;
    ASSERT_EQ(selection.count, 2) << scenario.dump();
    EXPECT_EQ(selection[1], "A.TXT");
    EXPECT_EQ(selection[2], "B.TXT");
    EXPECT_EQ(scenario.machine().mouse().pointerRow(), 3);
    EXPECT_EQ(scenario.machine().mouse().pointerColumn(), 15);

    Scenario bar;
    bar.c.file("A.TXT", "a");
    bar.clickDrive('C');
    bar.script.key(Tab).key(Tab).key(Tab).key(Tab);  // A.TXT, [-COPY-], [-MOVE-], [DELETE]
    bar.script.key(Enter);                           // DELETE, nothing tagged: the question
    ASSERT_EQ(bar.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_NE(bar.findRow("NOTHING SELECTED!!"), 0) << bar.dump();
}

// Keys typed faster than the panel takes them act in the order typed: Enter clicks where the
// Tabs before it put the pointer, not where it stood when the burst came.
TEST(ClickKeys, KeysTypedInOneBurstActInTheirOrder) {
    Scenario scenario;
    scenario.c.file("A.TXT", "a");
    scenario.c.file("B.TXT", "b");
    scenario.c.file("C.TXT", "c");
    scenario.clickDrive('C');
    scenario.script.key(Tab).key(Tab, 0).key(Enter, 0).key(Tab, 0).key(Enter, 0);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    const SelectionList& selection = scenario.state().selection;
    ASSERT_EQ(selection.count, 2) << scenario.dump();
    EXPECT_EQ(selection[1], "B.TXT");
    EXPECT_EQ(selection[2], "C.TXT");

    // Tab goes on from where it was once the help over the panel is gone.
    Scenario help;
    help.c.file("A.TXT", "a");
    help.c.file("B.TXT", "b");
    help.clickDrive('C');
    help.script.key(Tab).key(F1).key(Escape).key(Tab).key(Enter);
    ASSERT_EQ(help.run(), Scenario::Outcome::WaitingForInput);
    ASSERT_EQ(help.state().selection.count, 1) << help.dump();
    EXPECT_EQ(help.state().selection[1], "B.TXT");
}

TEST(ClickKeys, F1ShowsTheHelpAndEscapeComesBackWithTheTagsKept) {
    for (const std::string& key : {F1, std::string("?")}) {
        Scenario scenario;
        scenario.c.file("A.TXT", "a");
        scenario.c.file("B.TXT", "b");
        scenario.clickDrive('C');
        scenario.clickCell(3, 2);
        scenario.script.key(key);
        std::string help;
        scenario.frontend.whenTaken(5, [&] { help = scenario.dump(); });  // at the Esc
        scenario.script.key(Escape);
        scenario.clickCell(3, 1);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        EXPECT_NE(help.find("[-COPY-]  copy the tagged files"), std::string::npos) << help;
        EXPECT_NE(help.find("[DRIVES]  back to the drive screen"), std::string::npos);

        EXPECT_EQ(scenario.row(1), header("C:\\", 2)) << scenario.dump();
        EXPECT_EQ(scenario.row(5), CommandBarRow1);
        EXPECT_EQ(scenario.colour(3, 15), 15) << "B.TXT is still shown tagged";
        const SelectionList& selection = scenario.state().selection;
        ASSERT_EQ(selection.count, 2);
        EXPECT_EQ(selection[1], "B.TXT");
        EXPECT_EQ(selection[2], "A.TXT");
    }
}

// The 8.3 names of names alike are told apart by the line on row 60: the DOS path, the host's
// name, the size and the date of the entry under the pointer, blank over no entry.
TEST(ClickKeys, RowSixtyTellsTheHostNameOfTheEntryUnderThePointer) {
    Scenario scenario;
    scenario.c.file("report-2024-january.txt", "1");
    scenario.c.file("report-2024-february.txt", "22");
    scenario.c.file("report-2024-march.txt", "333");
    scenario.c.directory("Old Reports");
    scenario.clickDrive('C');  // events 0 and 1
    std::vector<std::string> lines;
    auto keep = [&] { lines.push_back(scenario.row(60)); };
    // The three reports (cells 1 to 3), the directory, a gap column, a row of no entry.
    for (auto [row, column] : {std::pair{3, 2}, {3, 20}, {3, 30}, {3, 45}, {3, 14}, {30, 40}})
        scenario.script.moveTo(row, column);
    for (std::size_t event = 2; event <= 7; ++event) scenario.frontend.whenTaken(event, keep);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    keep();
    ASSERT_EQ(scenario.row(3), " REPORT~1.TXT REPORT~2.TXT REPORT~3.TXT [OLDREP~1]")
        << scenario.dump();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "") << "the pointer where the drive click left it";
    // Which short name a host name got is the host directory's order: each cell tells its own.
    std::string monthsSeen;
    for (int cell = 1; cell <= 3; ++cell) {
        const std::string& line = lines[static_cast<std::size_t>(cell)];
        std::string shortName = "REPORT~" + std::to_string(cell) + ".TXT";
        EXPECT_EQ(line.find("C:\\" + shortName + "  report-2024-"), 0u) << line;
        for (const char* month :
             {"january.txt  1 bytes  ", "february.txt  2 bytes  ", "march.txt  3 bytes  "})
            if (line.find(month) != std::string::npos) monthsSeen += month[0];
    }
    std::sort(monthsSeen.begin(), monthsSeen.end());
    EXPECT_EQ(monthsSeen, "fjm");
    EXPECT_EQ(lines[4].find("C:\\OLDREP~1  Old Reports  <DIR>  "), 0u) << lines[4];
    EXPECT_EQ(lines[5], "") << "between two cells";
    EXPECT_EQ(lines[6], "") << "below every entry";
    EXPECT_EQ(scenario.colour(60, 1), 7);
}

}  // namespace
}  // namespace quorvex
