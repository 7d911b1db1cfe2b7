#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace quorvex {
namespace {

using testing::Scenario;
using testing::TempTree;

constexpr int DelDir = 11, NewDir = 12, Shell = 14, Search = 15, Format = 16, Chkdsk = 17,
              FilesList = 18;

int actionRowFor(int entries) {
    return 4 + (entries + 5) / 6;
}

std::string hostText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string errorRow(int code, int location) {
    return std::string(29, ' ') + "ERROR  " + std::to_string(code) + "   AT LINE  " +
           std::to_string(location);
}

TEST(NewDir, MakesTheTypedDirectoryOrReportsWhyNot) {
    struct Case {
        const char* what;
        const char* typed;
        int failure;  // 0: made
    };
    const Case cases[] = {
        {"a new name", "FRESH", 0},
        {"a long new name", "Fresh Start", 0},
        {"an existing directory", "OLD", 75},
        {"an existing file", "NOTE.TXT", 75},
        {"no such parent", "NOPE\\FRESH", 76},
        {"an empty answer", "", 76},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        scenario.c.directory("OLD");
        scenario.c.file("NOTE.TXT", "x");
        scenario.clickDrive('C');
        scenario.clickCommand(NewDir, actionRowFor(2));
        scenario.script.type(test.typed).key(13);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        int promptRow = 15;
        if (test.failure == 0) {
            EXPECT_TRUE(std::filesystem::is_directory(scenario.c.root() / test.typed)) << test.what;
            // Back on the panel, the new directory listed.
            EXPECT_NE(scenario.findRow("[DELDIR][NEWDIR]"), 0) << test.what << scenario.dump();
        } else {
            EXPECT_EQ(
                scenario.row(promptRow).rfind(
                    std::string(14, ' ') + "ENTER TITLE OF NEW DIRECTORY OF ABOVE REQUIRED ?", 0),
                0u)
                << test.what;
            EXPECT_EQ(scenario.row(promptRow + 1), errorRow(test.failure, NewDir))
                << test.what << scenario.dump();
        }
    }
}

TEST(FilesList, YesWritesTheLongNamesToTheTypedFile) {
    Scenario scenario;
    scenario.c.file("b second file.txt", "x");
    scenario.c.file("A.TXT", "x");
    scenario.c.directory("Some Folder");
    scenario.clickDrive('C');
    scenario.clickCommand(FilesList, actionRowFor(3));
    scenario.script.key('y').type("D:\\LIST.TXT").key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(hostText(scenario.d.root() / "LIST.TXT"),
              "A.TXT\r\nb second file.txt\r\nSome Folder\r\n");
    EXPECT_NE(scenario.findRow("[DELDIR][NEWDIR]"), 0) << scenario.dump();
}

TEST(FilesList, AsksAtItsRowsAndTakesTheFileNameAtRowThirteen) {
    Scenario scenario;
    scenario.c.file("A.TXT", "x");
    scenario.clickDrive('C');
    scenario.clickCommand(FilesList, actionRowFor(1));
    scenario.script.key('Y');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(9),
              std::string(9, ' ') + "Do you want to Save the list of long filenames Y/N?");
    EXPECT_EQ(scenario.row(11), std::string(25, ' ') + "PRESS A KEY TO CONTINUE.");
    EXPECT_EQ(scenario.row(13), std::string(19, ' ') + "Enter DRIVE\\DIR\\FILENAME for list ?");
    EXPECT_EQ(scenario.colour(13, 20), 10);
}

TEST(FilesList, AnyOtherKeyShowsTheListOnAClearedScreen) {
    for (std::string key : {std::string("N"), std::string("\r"), std::string("\x1b")}) {
        Scenario scenario;
        scenario.c.file("b second file.txt", "x");
        scenario.c.file("A.TXT", "x");
        scenario.clickDrive('C');
        scenario.clickCommand(FilesList, actionRowFor(2));
        scenario.script.key(key);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        EXPECT_EQ(scenario.row(1), "A.TXT") << scenario.dump();
        EXPECT_EQ(scenario.row(2), "b second file.txt");
        EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0) << scenario.dump();
        EXPECT_EQ(scenario.findRow("Do you want"), 0);
    }
}

TEST(Search, FindsOverTheWholeDriveAPageAtATimeThenListsTheRoot) {
    Scenario scenario;
    scenario.c.file("WORK/NOTES.DOC", "x");
    for (int index = 0; index < 20; ++index)
        scenario.c.file("DEEP" + std::to_string(index) + "/FOUND.TXT", "found");
    scenario.c.file("WORK/HERE.TXT", "here");
    std::string firstPage;
    std::string rootWhilePaging;
    scenario.frontend.whenRowShows(60, "Press any key to continue . . .", [&] {
        firstPage = scenario.row(60);
        rootWhilePaging = scenario.machine().dos().currentDirectory(2);
    });
    scenario.clickDrive('C');
    // [DEEP0] ... [DEEP9], [WORK]: WORK is the last of 21 cells.
    scenario.clickCell(6, 3);
    scenario.clickCommand(Search, actionRowFor(4));
    scenario.script.type("*.TXT").key(13).key(' ');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(firstPage, "Press any key to continue . . .");
    EXPECT_EQ(rootWhilePaging, "\\");
    int totals = scenario.findRow("Total files listed:");
    ASSERT_NE(totals, 0) << scenario.dump();
    EXPECT_NE(scenario.row(totals + 1).find("21 file(s)"), std::string::npos) << scenario.dump();
    EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0);
}

TEST(Search, LeavesTheRootCurrentForThePanel) {
    Scenario scenario;
    scenario.c.file("WORK/HERE.TXT", "here");
    scenario.c.file("TOP.TXT", "top");
    scenario.clickDrive('C');
    scenario.clickCell(3, 2);
    scenario.clickCommand(Search, actionRowFor(2));
    scenario.script.type("*.TXT").key(13).click(1, 1);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.state().currentDir, "C:\\");
    EXPECT_NE(scenario.findRow("[WORK]"), 0) << scenario.dump();
}

TEST(Search, OnADriveThatIsNotReadyGoesToTheTrap) {
    Scenario scenario;
    TempTree diskette;
    diskette.file("A.TXT", "a");
    scenario.moreDrives = ";A=removable:" + diskette.root().string();
    // The diskette is taken out once its panel shows.
    scenario.frontend.whenRowShows(7, "[DELDIR]", [&] {
        std::filesystem::rename(diskette.root(), diskette.root().string() + ".out");
    });
    scenario.clickDrive('A');
    scenario.clickCommand(Search, actionRowFor(1));
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    std::filesystem::rename(diskette.root().string() + ".out", diskette.root());
    EXPECT_NE(scenario.findRow("**** DISK DRIVE NOT READY !!!! PRESS ANY KEY"), 0)
        << scenario.dump();
    EXPECT_EQ(scenario.findRow("ENTER FILE/S"), 0);
}

TEST(ShellCommand, GivesTheInterpreterOnThe80x43ScreenUntilExit) {
    Scenario scenario;
    scenario.c.file("WORK/NOTE.TXT", "x");
    int rowsWhileWorking = 0;
    std::vector<std::string> shown;
    scenario.frontend.whenRowShows(5, "C:\\WORK>", [&] {
        rowsWhileWorking = scenario.machine().video().rows();
        for (int row = 1; row <= 5; ++row) shown.push_back(scenario.row(row));
    });
    scenario.clickDrive('C');
    scenario.clickCommand(Shell, actionRowFor(1));
    scenario.script.type("CD WORK\r").type("DIR /B\r").type("EXIT\r");
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(rowsWhileWorking, 43);
    EXPECT_EQ(shown, (std::vector<std::string>{" ** Enter EXIT to return **", "", "C:\\>CD WORK",
                                               "", "C:\\WORK>"}));
    EXPECT_EQ(scenario.machine().video().rows(), 60);
    EXPECT_EQ(scenario.state().currentDir, "C:\\WORK");
    EXPECT_NE(scenario.findRow("NOTE.TXT"), 0) << scenario.dump();
}

}  // namespace
}  // namespace quorvex
