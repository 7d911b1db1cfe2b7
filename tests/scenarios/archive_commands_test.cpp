// UN/ZIP: the sub-bar, the walks, the command lines, and the archives PKZIP and PKUNZIP make
// and read through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/temp_tree.h"

namespace quorvex {
namespace {

using testing::hostBytes;
using testing::Scenario;

// Button numbers for clickCommand, which also needs the row the command bar stands on. That row
// moves with the length of the listing: 5 for one row of entries, 23 for the 110 names further
// down.
constexpr int ArchiveButton = 5, TagAllButton = 13;
constexpr int SubBarRow = 12;
// The sub-bar's buttons by their first column.
constexpr int ZipColumn = 18, UnzipColumn = 27, DisplayColumn = 36, VerifyColumn = 45,
              CancelColumn = 54;
// Every listing below has one row of entries: the command bar and the chooser's execute line
// are on row 5.
constexpr int ActionRow = 5;
// Looked up anywhere on the screen by most tests, but the cancelled chooser's test compares the
// whole of row 8 with it, so its text and its place at column 33 both count.
const char* const DriveScreenTitle = "Quorvex.";

// A real archive made by PKZIP of the machine itself, so the scenarios read real ones.
void makeArchive(Scenario& scenario, const std::string& dosDirectory, const std::string& archive,
                 const std::string& names) {
    // PKZIP is run directly on the machine, not through the shell's buttons. The drive and
    // directory are set first because callers pass bare names: "OLD" and "OLD.TXT" with C:\DATA
    // current give C:\DATA\OLD.ZIP.
    scenario.machine().dos().setCurrentDrive(dos::DriveC);
    scenario.machine().dos().changeDirectory(dosDirectory);
    scenario.machine().exec("Z:\\PKZIP.EXE", archive + " " + names);
    // C: is put back at its root before the drive is left, so that dosDirectory does not stay its
    // current directory for the scenario that follows.
    scenario.machine().dos().changeDirectory("C:\\");
    scenario.machine().dos().setCurrentDrive(dos::DriveZ);  // the start directory stays on Z:
}

// The row a text starts on, and its column (from 1), or {0, 0}.
std::pair<int, int> whereShown(Scenario& scenario, const std::string& text) {
    // findRow counts rows from 1 and gives 0 for a text that is not there, so the early return
    // keeps row 0 from being read. The column is find's index plus one: index 14 is column 15.
    int row = scenario.findRow(text);
    if (row == 0) return {0, 0};
    return {row, static_cast<int>(scenario.row(row).find(text)) + 1};
}

// C:\DATA holds REPORT.TXT and the archive OLD.ZIP (of OLD.TXT); D:\ARC is empty.
void fillTrees(Scenario& scenario) {
    scenario.c.file("DATA/REPORT.TXT", "the report");
    scenario.c.file("DATA/OLD.TXT", "old text");
    // The archive has to be made while OLD.TXT still exists. Removing the file afterwards leaves
    // two names in the listing and makes the archive the sole source of "old text".
    makeArchive(scenario, "C:\\DATA", "OLD", "OLD.TXT");
    std::filesystem::remove(scenario.c.root() / "DATA/OLD.TXT");
    scenario.d.directory("ARC");
}

// From the drive screen into C:\DATA, whose cells are OLD.ZIP, REPORT.TXT, [ PREV DIR ] and
// [ ROOT DIR ].
void openData(Scenario& scenario) {
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);  // [DATA]
}

// The chooser: drive D:, into [ARC] or its root, confirmed.
void chooseOnD(Scenario& scenario, bool intoArc) {
    scenario.clickDrive('D');
    if (intoArc) scenario.clickCell(3, 1);
    scenario.script.click(ActionRow, 10);
}

// Needs a listing on the screen whose command bar is on ActionRow. The second click lands on the
// sub-bar that the first one opens, so the order matters.
void subBar(Scenario& scenario, int column) {
    scenario.clickCommand(ArchiveButton, ActionRow);
    scenario.script.click(SubBarRow, column);
}

// Runs the same small tree through each of the four buttons and checks the command line shown,
// where it stands, its colour and what the program did. The clicks and keys are queued in the
// order the shell will ask for them, and run() then plays them.
TEST(Archive, TheExampleGivesItsFourCommandLines) {
    struct Case {
        const char* action;
        int column;
        int cell;  // the name tagged in C:\DATA
        const char* line;
    };
    const Case cases[] = {
        {"ZIP", ZipColumn, 2, "C:\\TOOLS\\PKZIP -rp D:\\ARC\\NEW REPORT.TXT"},
        {"UNZIP", UnzipColumn, 1, "C:\\TOOLS\\PKUNZIP -d C:\\DATA\\OLD.ZIP D:\\ARC"},
        {"DISPLAY", DisplayColumn, 1, "C:\\TOOLS\\PKUNZIP -td OLD.ZIP"},
        {"VERIFY", VerifyColumn, 1, "C:\\TOOLS\\PKUNZIP -vbd OLD.ZIP"},
    };
    for (const Case& test : cases) {
        // A fresh scenario for each case, so files written or tags set by one button cannot
        // satisfy the checks of the next.
        Scenario scenario;
        fillTrees(scenario);
        // The programs of the start directory hand their lines on to the real ones.
        scenario.c.file("TOOLS/PKZIP.BAT", "@ECHO OFF\r\nZ:\\PKZIP %1 %2 %3 %4\r\n");
        scenario.c.file("TOOLS/PKUNZIP.BAT", "@ECHO OFF\r\nZ:\\PKUNZIP %1 %2 %3 %4\r\n");
        scenario.machine().dos().setCurrentDrive(dos::DriveC);
        scenario.machine().dos().changeDirectory("C:\\TOOLS");
        openData(scenario);
        scenario.clickCell(3, test.cell);
        subBar(scenario, test.column);
        if (test.column == ZipColumn) {
            chooseOnD(scenario, true);
            scenario.script.type("NEW").key(13).type("y").key(13);
        } else if (test.column == UnzipColumn) {
            chooseOnD(scenario, true);
            scenario.script.key('x');  // the key prompt after PKUNZIP
        }
        // The script has run out with the shell still waiting for the user. Asserted first, since
        // the screen and state read below mean little if the shell ended some other way.
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.action;
        std::string message = std::string(test.action) + "\n" + scenario.dump();
        auto [row, column] = whereShown(scenario, test.line);
        EXPECT_EQ(column, 15) << message;
        EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0) << message;
        if (test.column == ZipColumn) {
            // ZIP asks its two questions on rows 10 and 11, which pushes the command line to row
            // 12. UNZIP asks nothing there, so its line is on row 10.
            EXPECT_EQ(row, 12) << message;
            EXPECT_EQ(scenario.row(10), std::string(24, ' ') + "Enter ZIP filename ? NEW");
            EXPECT_EQ(scenario.row(11).find("Enter Y if Sub Directories are to be included ? y"),
                      19u)
                << message;
            EXPECT_TRUE(std::filesystem::exists(scenario.d.root() / "ARC/NEW.ZIP")) << message;
            EXPECT_EQ(scenario.colour(12, 15), 10);
        } else if (test.column == UnzipColumn) {
            EXPECT_EQ(row, 10) << message;
            EXPECT_EQ(scenario.colour(10, 15), 15);
            // fillTrees removed OLD.TXT from C:, so these bytes can only have come out of the
            // archive.
            EXPECT_EQ(hostBytes(scenario.d.root() / "ARC/OLD.TXT"), "old text") << message;
            EXPECT_EQ(scenario.state().selection[1], "C:\\DATA\\OLD.ZIP");
        } else {
            // The output differs by switch: -td reports on the test of the archive, -vbd lists it,
            // and OLD.ZIP holds a single file, hence "1 file".
            EXPECT_NE(
                scenario.findRow(test.column == DisplayColumn ? "No errors detected" : "1 file"), 0)
                << message;
            EXPECT_EQ(scenario.colour(row, 15), 10);
        }
    }
}

// Clicks beside the sub-bar print it again and wait; its own buttons and button 2 leave.
TEST(Archive, TheSubBarsEdgesAndWaysOut) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks;  // row, column; (0, 0) is button 2
        const char* shown;                        // a row of the screen afterwards
    };
    // The buttons are nine columns wide, so CANCEL covers 54 to 62: 17 and 63 are the first misses
    // on either side and 62 the last hit. CANCEL returns to the listing of C:\DATA, button 2 and
    // Esc go to the drive screen. A click of (-1, -1) stands for Esc.
    const Case cases[] = {
        {"column 17, row 11, column 63, then CANCEL at 62",
         {{12, 17}, {11, 30}, {12, 63}, {12, 62}},
         "C:\\DATA"},
        {"CANCEL at its first column", {{12, CancelColumn}}, "C:\\DATA"},
        {"button 2", {{0, 0}}, DriveScreenTitle},
        {"Esc after a click beside", {{13, 40}, {-1, -1}}, DriveScreenTitle},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        fillTrees(scenario);
        openData(scenario);
        scenario.clickCell(3, 2);
        scenario.clickCommand(ArchiveButton, ActionRow);
        int subBarsShown = 0;
        for (auto [row, column] : test.clicks) {
            if (row == 0) {
                scenario.script.click(SubBarRow, 30, 2);
            } else if (row < 0) {
                scenario.script.key(27);
            } else {
                scenario.script.click(row, column);
                ++subBarsShown;
            }
        }
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        EXPECT_NE(scenario.findRow(test.shown), 0) << test.what << "\n" << scenario.dump();
        // Whichever way out was taken, the sub-bar must be gone from the screen, not just left
        // behind under the next one.
        EXPECT_EQ(scenario.findRow("[--ZIP--]"), 0) << test.what;
        EXPECT_FALSE(std::filesystem::exists(scenario.d.root() / "ARC/NEW.ZIP"));
    }
}

TEST(Archive, TheSubBarStandsOnRowTwelveFromColumnEighteen) {
    Scenario scenario;
    fillTrees(scenario);
    openData(scenario);
    scenario.clickCell(3, 2);
    scenario.clickCommand(ArchiveButton, ActionRow);
    // One column short of ZIP, so no button is taken and the sub-bar is still standing when the
    // input ends.
    scenario.script.click(12, 17);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // The whole row is compared, so nothing else may share it: 17 blanks, then five buttons of
    // nine characters, ending at column 62.
    EXPECT_EQ(scenario.row(SubBarRow),
              std::string(17, ' ') + "[--ZIP--][-UNZIP-][DISPLAY][-VERIFY][-CANCEL]");
    EXPECT_EQ(scenario.colour(SubBarRow, 18), 11);
}

// With TAG ALL, ZIP hands PKZIP the pattern *.* in a single line instead of one line for each
// name, so both files of C:\DATA, the old archive included, end up in ALL.ZIP.
TEST(Archive, TagAllZipsEverythingInOneRun) {
    Scenario scenario;
    fillTrees(scenario);
    openData(scenario);
    scenario.clickCommand(TagAllButton, ActionRow);
    subBar(scenario, ZipColumn);
    chooseOnD(scenario, false);
    scenario.script.type("ALL").key(13).type("yes").key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // "yes" is not "Y": no paths, no recursion.
    EXPECT_EQ(whereShown(scenario, "Z:\\PKZIP D:\\ALL *.*"), std::make_pair(12, 15))
        << scenario.dump();
    EXPECT_TRUE(std::filesystem::exists(scenario.d.root() / "ALL.ZIP"));
    EXPECT_NE(scenario.findRow("Adding: OLD.ZIP"), 0) << scenario.dump();
    EXPECT_NE(scenario.findRow("Adding: REPORT.TXT"), 0) << scenario.dump();
}

// Unlike ZIP, DISPLAY gives each name a line of its own. REPORT.TXT is passed on too and PKUNZIP
// turns it down, while the bracketed entries never reach a command line, which the search for "-td
// [" checks.
TEST(Archive, TagAllDisplaysEveryNameThatIsNoDirectory) {
    Scenario scenario;
    fillTrees(scenario);
    openData(scenario);
    scenario.clickCommand(TagAllButton, ActionRow);
    subBar(scenario, DisplayColumn);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    std::string screen = scenario.dump();
    EXPECT_NE(scenario.findRow("Z:\\PKUNZIP -td OLD.ZIP"), 0) << screen;
    EXPECT_NE(scenario.findRow("Z:\\PKUNZIP -td REPORT.TXT"), 0) << screen;
    EXPECT_NE(scenario.findRow("C:\\DATA\\REPORT.TXT is not a zip file"), 0) << screen;
    EXPECT_EQ(scenario.findRow("-td ["), 0) << screen;
    // The walk stored every entry, the bracketed ones too.
    EXPECT_EQ(scenario.state().selection[3], "[ PREV DIR ]");
}

TEST(Archive, TwoNamesAreRefusedForZip) {
    Scenario scenario;
    fillTrees(scenario);
    openData(scenario);
    // Tagged against the listing's order, cell 2 before cell 1, so the name shown below,
    // REPORT.TXT, is the one tagged first and not the one listed first.
    scenario.clickCell(3, 2);
    scenario.clickCell(3, 1);
    subBar(scenario, ZipColumn);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // Below the sub-bar: an empty line, the first name at column 30, another empty line.
    EXPECT_EQ(scenario.row(13), "") << scenario.dump();
    EXPECT_EQ(scenario.row(14), std::string(29, ' ') + "REPORT.TXT") << scenario.dump();
    EXPECT_EQ(whereShown(scenario, "Select files individually to be Zipped, or TAG ALL."),
              std::make_pair(16, 15));
    EXPECT_EQ(scenario.colour(16, 15), 10);
    EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0);
    // The refusal comes before any command line is shown.
    EXPECT_EQ(scenario.findRow("PKZIP"), 0);
}

TEST(Archive, AnArchiveAtTheRootAndATypedPatternUnpackInOneRun) {
    Scenario scenario;
    scenario.c.file("A.TXT", "a");
    scenario.c.file("B.TXT", "b");
    makeArchive(scenario, "C:\\", "ONE", "A.TXT");
    makeArchive(scenario, "C:\\", "TWO", "B.TXT");
    scenario.clickDrive('C');
    scenario.clickCommand(ArchiveButton, ActionRow);
    // Typed in place of tagging a cell, and ended with Enter before the sub-bar is clicked. The
    // pattern reaches PKUNZIP unexpanded, so one run covers both archives.
    scenario.script.type("*.ZIP").key(13);
    scenario.script.click(SubBarRow, UnzipColumn);
    chooseOnD(scenario, false);
    scenario.script.key('x');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // At a root the path already ends in a backslash, and no second one may appear: C:\*.ZIP and
    // D:\, not C:\\*.ZIP.
    EXPECT_EQ(whereShown(scenario, "Z:\\PKUNZIP -d C:\\*.ZIP D:\\"), std::make_pair(10, 15))
        << scenario.dump();
    EXPECT_EQ(hostBytes(scenario.d.root() / "A.TXT"), "a");
    EXPECT_EQ(hostBytes(scenario.d.root() / "B.TXT"), "b");
}

TEST(Archive, ACancelledChooserGoesToTheDriveScreenAndWritesNothing) {
    for (int column : {ZipColumn, UnzipColumn}) {
        Scenario scenario;
        fillTrees(scenario);
        openData(scenario);
        // Each button gets a name that suits it, REPORT.TXT for ZIP and OLD.ZIP for UNZIP, so it
        // is the cancel that stops the action and not the choice of file.
        scenario.clickCell(3, column == ZipColumn ? 2 : 1);
        subBar(scenario, column);
        scenario.clickDrive('D');
        // The same spot that confirms the chooser in chooseOnD, but with button 2, which cancels
        // it.
        scenario.script.click(ActionRow, 10, 2);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        EXPECT_EQ(scenario.row(8), std::string(32, ' ') + DriveScreenTitle) << scenario.dump();
        // If the shell stayed in target mode, the next listing opened from the drive screen would
        // still be taken for the chooser.
        EXPECT_FALSE(scenario.state().targetMode);
        EXPECT_TRUE(std::filesystem::is_empty(scenario.d.root() / "ARC"));
    }
}

TEST(Archive, TagAllPastTheSelectionsLastSlotFailsWithNine) {
    Scenario scenario;
    // At six names to a row, 110 names fill 19 rows. The count must stay above 102, the last slot
    // checked below, for the error to come up.
    for (int index = 0; index < 110; ++index) scenario.c.file("F" + std::to_string(index) + ".Z");
    scenario.clickDrive('C');
    // 110 names take rows 3 to 21: the bar is on row 23.
    scenario.clickCommand(TagAllButton, 23);
    scenario.clickCommand(ArchiveButton, 23);
    scenario.script.click(SubBarRow, DisplayColumn);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    // Stops here when no error is shown, because the next line reads the row found and 0 is not a
    // row.
    ASSERT_NE(row, 0) << scenario.dump();
    EXPECT_NE(scenario.row(row).find("ERROR  9 "), std::string::npos) << scenario.dump();
    // The slots up to the last one were filled before the error, so the failure comes from the
    // name after it and not from an earlier one.
    EXPECT_EQ(scenario.state().selection[102], scenario.state().entries[102]);
    EXPECT_NE(scenario.findRow("AT LINE"), 0);
}

TEST(Archive, ALineOverTheLimitFailsWithFive) {
    Scenario scenario;
    fillTrees(scenario);
    openData(scenario);
    scenario.clickCommand(ArchiveButton, ActionRow);
    // With "Z:\PKUNZIP -vbd " in front, 16 characters, the line would be 136 long. A shorter name
    // could fit and the error would not come.
    scenario.script.type(std::string(120, 'X')).key(13);
    scenario.script.click(SubBarRow, VerifyColumn);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    ASSERT_NE(row, 0) << scenario.dump();
    // The blank after the 5 is part of the match, so a longer number that begins with 5 does not
    // pass.
    EXPECT_NE(scenario.row(row).find("ERROR  5 "), std::string::npos) << scenario.dump();
}

}  // namespace
}  // namespace quorvex
