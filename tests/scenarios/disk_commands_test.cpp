/*
 * Drives the directory, shell, search, format, check and file-list commands through scripted
 * sessions and checks the screen, the program's state and the host directories behind the drives.
 * Each test lays out host files, queues the clicks and keys, calls run() and reads what is left
 * when the script is used up. Screens that are gone by then are caught by callbacks, registered
 * before run(), that copy rows or set flags in local variables. Trees outside the mapped drives
 * serve as evidence that nothing reached through a link was changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/temp_tree.h"

namespace quorvex {
namespace {

using testing::hostBytes;
using testing::Scenario;
using testing::TempTree;

// NewDir is used twice over: as the command to click and as the location number expected in its
// error rows.
constexpr int DelDir = 11, NewDir = 12, Shell = 14, Search = 15, Format = 16, Chkdsk = 17,
              FilesList = 18;

// Entries stand six to a row from row 3 on, and the bar comes two rows below the last. The
// division rounds up: 1 to 6 entries give 5, 7 give 6, and 21 give 4 + 26 / 6 = 8. An empty
// listing still takes a row for its message, so pass 1 for it, not 0.
int actionRowFor(int entries) {
    return 4 + (entries + 5) / 6;
}

// Runs `action` once, the first time any row shows `text` before an event is taken.
void whenShown(Scenario& scenario, const std::string& text, std::function<void()> action) {
    // The callback is registered once for each row and std::function is copied by value, so the
    // action sits behind a shared pointer. When the first row fires, clearing the shared function
    // disarms the copies held for the other rows.
    auto once = std::make_shared<std::function<void()>>(std::move(action));
    // Sixty rows cover the full screen the panels use. The text may turn up on whichever row the
    // output has reached.
    for (int row = 1; row <= 60; ++row) {
        scenario.frontend.whenRowShows(row, text, [once] {
            if (*once) (*once)();
            *once = nullptr;
        });
    }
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
    // An occupied name and a path that leaves the drive both give 75, while a missing parent and
    // an empty answer give 76. The two successes show that lower case and a blank are accepted in
    // a name.
    const Case cases[] = {
        {"a new name", "FRESH", 0},
        {"a long new name", "Fresh Start", 0},
        {"an existing directory", "OLD", 75},
        {"an existing file", "NOTE.TXT", 75},
        {"no such parent", "NOPE\\FRESH", 76},
        {"below a link out of the drive", "OUT\\FRESH", 75},
        {"an empty answer", "", 76},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        TempTree outside;
        scenario.c.directory("OLD");
        scenario.c.file("NOTE.TXT", "x");
        // The link is made in every case, not just the one that uses it, so the listing has 3
        // entries throughout and the bar stays on row 5.
        std::filesystem::create_directory_symlink(outside.root(), scenario.c.root() / "OUT");
        scenario.clickDrive('C');
        scenario.clickCommand(NewDir, actionRowFor(3));
        scenario.script.type(test.typed).key(13);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        int promptRow = 15;
        if (test.failure == 0) {
            // The typed text serves directly as a host path. That works for plain names; one with
            // a backslash would need converting first.
            EXPECT_TRUE(std::filesystem::is_directory(scenario.c.root() / test.typed)) << test.what;
            // Back on the panel, the new directory listed.
            EXPECT_NE(scenario.findRow("[DELDIR][NEWDIR]"), 0) << test.what << scenario.dump();
        } else {
            // rfind with position 0 can match only at the start of the row, which makes this a
            // test for a prefix. The row goes on after the prompt with what was typed.
            EXPECT_EQ(
                scenario.row(promptRow).rfind(
                    std::string(14, ' ') + "ENTER TITLE OF NEW DIRECTORY OF ABOVE REQUIRED ?", 0),
                0u)
                << test.what;
            EXPECT_EQ(scenario.row(promptRow + 1), errorRow(test.failure, NewDir))
                << test.what << scenario.dump();
        }
        // Checked after every case, so that a directory made through the link would be noticed
        // whichever answer caused it.
        EXPECT_TRUE(std::filesystem::is_empty(outside.root())) << test.what;
    }
}

TEST(FilesList, YesWritesTheLongNamesToTheTypedFile) {
    Scenario scenario;
    scenario.c.file("b second file.txt", "x");
    scenario.c.file("A.TXT", "x");
    scenario.c.directory("Some Folder");
    scenario.clickDrive('C');
    scenario.clickCommand(FilesList, actionRowFor(3));
    // The question takes a single key without Enter, while the file name is a typed line that
    // needs one. Writing to D keeps the new file out of the listing of C.
    scenario.script.key('y').type("D:\\LIST.TXT").key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // This is neither the order the entries were created in nor plain byte order, which would put
    // "Some Folder" before "b second file.txt". Each name, the last included, ends with CR LF.
    EXPECT_EQ(hostBytes(scenario.d.root() / "LIST.TXT"),
              "A.TXT\r\nb second file.txt\r\nSome Folder\r\n");
    // findRow gives 0 when no row matches, which works because rows count from 1.
    EXPECT_NE(scenario.findRow("[DELDIR][NEWDIR]"), 0) << scenario.dump();
}

// The interpreter's words on why the list was not written stay until a click.
TEST(FilesList, AListThatCannotBeSavedWaitsForAClickWithItsMessage) {
    Scenario scenario;
    scenario.c.file("A.TXT", "x");
    scenario.clickDrive('C');
    scenario.clickCommand(FilesList, actionRowFor(1));
    // The script stops at Enter without a click, so the message and the prompt under it are still
    // up when the checks read the screen.
    scenario.script.key('y').type("C:\\MISSING\\LIST.TXT").key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_NE(scenario.findRow("Path not found"), 0) << scenario.dump();
    EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0) << scenario.dump();
    EXPECT_FALSE(std::filesystem::exists(scenario.c.root() / "MISSING"));
}

TEST(FilesList, AsksAtItsRowsAndTakesTheFileNameAtRowThirteen) {
    Scenario scenario;
    scenario.c.file("A.TXT", "x");
    scenario.clickDrive('C');
    scenario.clickCommand(FilesList, actionRowFor(1));
    // A capital Y counts as yes. With nothing queued after it, the run halts at the file name
    // prompt and the rows can be read directly, without a callback.
    scenario.script.key('Y');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(9),
              std::string(9, ' ') + "Do you want to Save the list of long filenames Y/N?");
    EXPECT_EQ(scenario.row(11), std::string(25, ' ') + "PRESS A KEY TO CONTINUE.");
    EXPECT_EQ(scenario.row(13), std::string(19, ' ') + "Enter DRIVE\\DIR\\FILENAME for list ?");
    EXPECT_EQ(scenario.colour(13, 20), 10);
}

TEST(FilesList, AnyOtherKeyShowsTheListOnAClearedScreen) {
    // N, Enter and Esc are all taken as no, so a user who just presses Enter sees the list and
    // writes no file.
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
    // Twenty directories with one match each make the output longer than the 60-row screen, which
    // forces a page pause. With WORK/HERE.TXT there are 21 matches; NOTES.DOC doesn't fit the
    // pattern.
    for (int index = 0; index < 20; ++index)
        scenario.c.file("DEEP" + std::to_string(index) + "/FOUND.TXT", "found");
    scenario.c.file("WORK/HERE.TXT", "here");
    std::string firstPage;
    std::string rootWhilePaging;
    // Both values must be taken during the pause. They show that the search has already moved to
    // the root although the command was given in WORK.
    scenario.frontend.whenRowShows(60, "Press any key to continue . . .", [&] {
        firstPage = scenario.row(60);
        rootWhilePaging = scenario.machine().dos().currentDirectory(2);
    });
    scenario.clickDrive('C');
    // [DEEP0] ... [DEEP9], [WORK]: WORK is the last of 21 cells.
    scenario.clickCell(6, 3);
    // The panel is now that of WORK, with two files, [ PREV DIR ] and [ ROOT DIR ]: 4 entries,
    // whatever the root holds.
    scenario.clickCommand(Search, actionRowFor(4));
    scenario.script.type("*.TXT").key(13).key(' ');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(firstPage, "Press any key to continue . . .");
    EXPECT_EQ(rootWhilePaging, "\\");
    int totals = scenario.findRow("Total files listed:");
    // An assertion, because the next line reads the row below this one; with 0 it would look at
    // row 1 and report a misleading failure.
    ASSERT_NE(totals, 0) << scenario.dump();
    EXPECT_NE(scenario.row(totals + 1).find("21 file(s)"), std::string::npos) << scenario.dump();
    EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0);
}

TEST(Search, LeavesTheRootCurrentForThePanel) {
    Scenario scenario;
    scenario.c.file("WORK/HERE.TXT", "here");
    scenario.c.file("TOP.TXT", "top");
    scenario.clickDrive('C');
    // TOP.TXT fills the first cell, since files are listed ahead of directories, so [WORK] is the
    // second.
    scenario.clickCell(3, 2);
    scenario.clickCommand(Search, actionRowFor(2));
    // The last click answers the click prompt. Without it the run would stop on the search output
    // and the panel could not be checked.
    scenario.script.type("*.TXT").key(13).click(1, 1);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.state().currentDir, "C:\\");
    EXPECT_NE(scenario.findRow("[WORK]"), 0) << scenario.dump();
}

TEST(Search, OnADriveThatIsNotReadyGoesToTheTrap) {
    Scenario scenario;
    TempTree diskette;
    diskette.file("A.TXT", "a");
    // The extra drive has to be added to the map before run(), as the session's first click
    // already selects it.
    scenario.moreDrives = ";A=removable:" + diskette.root().string();
    // The diskette is taken out once its panel shows.
    scenario.frontend.whenRowShows(7, "[DELDIR]", [&] {
        std::filesystem::rename(diskette.root(), diskette.root().string() + ".out");
    });
    scenario.clickDrive('A');
    scenario.clickCommand(Search, actionRowFor(1));
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // Puts the directory back under the name that the TempTree still holds.
    std::filesystem::rename(diskette.root().string() + ".out", diskette.root());
    EXPECT_NE(scenario.findRow("**** DISK DRIVE NOT READY !!!! PRESS ANY KEY"), 0)
        << scenario.dump();
    // The pattern prompt must not have appeared: the drive is tried before the user is asked for
    // anything.
    EXPECT_EQ(scenario.findRow("ENTER FILE/S"), 0);
}

TEST(ShellCommand, GivesTheInterpreterOnThe80x43ScreenUntilExit) {
    Scenario scenario;
    scenario.c.file("WORK/NOTE.TXT", "x");
    int rowsWhileWorking = 0;
    std::vector<std::string> shown;
    // Fires once CD has brought up the new prompt on row 5 and before DIR is typed, so the rows
    // hold the banner, a blank row, the first command, a blank row and the prompt. The 43-row mode
    // can be seen only here, as it ends with EXIT.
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
    // The CD made inside the interpreter outlasts it: the panel comes back in C:\WORK, not in the
    // root where the command was clicked.
    EXPECT_EQ(scenario.state().currentDir, "C:\\WORK");
    EXPECT_NE(scenario.findRow("NOTE.TXT"), 0) << scenario.dump();
}

TEST(DelDir, ListsTheDirectoriesAndRemovesTheOneTypedWhenDeltreeIsAnsweredY) {
    struct Case {
        const char* what;
        const char* typed;
        const char* answer;
        bool removed;
        const char* shown;  // a row DELTREE leaves
    };
    // The answer is one key with no Enter after it. In the last case no [yn] question comes up,
    // and the space is there to get past the error message.
    const Case cases[] = {
        {"answered y", "OLD", "y", true, "[yn]"},
        {"answered n", "OLD", "n", false, "[yn]"},
        {"an empty answer", "", " ", false, "Required parameter missing"},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        scenario.c.file("OLD/A.TXT", "a");
        scenario.c.file("OLD/SUB/B.TXT", "b");
        scenario.c.directory("KEEP");
        scenario.c.file("NOTE.TXT", "n");
        std::string before;
        // The prompt screen and the DELTREE output are both replaced before the run ends, so each
        // is saved as text when its row first appears.
        whenShown(scenario, "ENTER DIRECTORY ABOVE", [&] { before = scenario.dump(); });
        std::string afterDeltree;
        whenShown(scenario, test.shown, [&] { afterDeltree = scenario.dump(); });
        scenario.clickDrive('C');
        scenario.clickCommand(DelDir, actionRowFor(3));
        scenario.script.type(test.typed).key(13).type(test.answer);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        // With OLD/SUB/B.TXT in place, removal has to go down into subdirectories; a plain RMDIR
        // would leave OLD standing.
        EXPECT_EQ(std::filesystem::exists(scenario.c.root() / "OLD"), !test.removed) << test.what;
        EXPECT_TRUE(std::filesystem::exists(scenario.c.root() / "KEEP"));
        EXPECT_NE(before.find("[KEEP]         [OLD]"), std::string::npos) << before;
        // NOTE.TXT lies in the same directory but must not be offered, since the command lists
        // directories alone.
        EXPECT_EQ(before.find("NOTE"), std::string::npos) << before;
        EXPECT_NE(before.find("|" + std::string(9, ' ') +
                              "ENTER DIRECTORY ABOVE TO BE ERASED INCLUDING FILES ?"),
                  std::string::npos)
            << before;
        // An empty string here means that the expected row never appeared, so this checks the row
        // and not just the capture.
        EXPECT_FALSE(afterDeltree.empty()) << test.what;
        // Back on the panel of the directory the command started in.
        EXPECT_NE(scenario.findRow("[DELDIR][NEWDIR]"), 0) << test.what << scenario.dump();
    }
}

TEST(Format, BuildsItsCommandLineFromTheDriveAndTheCapacity) {
    struct Case {
        const char* drive;
        const char* capacity;
        const char* line;
    };
    // A lone letter gets a colon, a typed colon or backslash is kept as it is, and letter case
    // survives. Capacities 2 and 4 add a switch and a blank before /U: A with 2 gives "FORMAT
    // A:/F:720 /U". 1, 3 and the unlisted 7 add nothing. With no drive typed, /U follows the blank
    // after FORMAT.
    const Case cases[] = {
        {"b", "1", "FORMAT b:/U"},      {"A:", "1", "FORMAT A:/U"},
        {"A:\\", "1", "FORMAT A:\\/U"}, {"A", "2", "FORMAT A:/F:720 /U"},
        {"A", "3", "FORMAT A:/U"},      {"A", "4", "FORMAT A:/4 /U"},
        {"A", "7", "FORMAT A:/U"},      {"", "1", "FORMAT /U"},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        scenario.c.file("KEEP.TXT", "keep");
        std::string commandLine;
        std::string promptRow, capacityRow;
        // When the capacity prompt shows on row 11, the drive prompt is still on row 10, so one
        // callback can take both before FORMAT's output follows.
        scenario.frontend.whenRowShows(11, "ENTER:-", [&] {
            promptRow = scenario.row(10);
            capacityRow = scenario.row(11);
        });
        scenario.clickDrive('C');
        scenario.clickCommand(Format, actionRowFor(1));
        scenario.script.type(test.drive).key(13).type(test.capacity).key(13);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.drive;
        // The line is read from the program's state rather than the screen, so it can be checked
        // wherever the script ran out.
        EXPECT_EQ(scenario.state().commandLine, test.line) << test.drive;
        EXPECT_EQ(
            promptRow.rfind(std::string(4, ' ') +
                                "ENTER DRIVE TO BE FORMATED (BEWARE OF ENTERIING HARD DRIVE) ?",
                            0),
            0u)
            << promptRow;
        EXPECT_EQ(
            capacityRow.rfind("ENTER:- 1 = 1.4 MB.   2 = 720 K.   3 = 1.2 M.   4 = 360 K.?", 0), 0u)
            << capacityRow;
    }
}

TEST(Format, RefusesDriveCAndFormatsAMappedDiskette) {
    Scenario scenario;
    TempTree diskette, outside;
    diskette.file("OLD/A.TXT", "a");
    outside.file("SAFE.TXT", "safe");
    // Formatting empties the diskette's host directory. The link must go as an entry without being
    // followed, which SAFE.TXT proves by still being there.
    std::filesystem::create_directory_symlink(outside.root(), diskette.root() / "LINK");
    scenario.moreDrives = ";A=removable:" + diskette.root().string();
    scenario.c.file("KEEP.TXT", "keep");
    bool refused = false;
    whenShown(scenario, "Format terminated.", [&] { refused = true; });
    std::string figures;
    whenShown(scenario, "Format another", [&] { figures = scenario.dump(); });
    scenario.clickDrive('C');
    scenario.clickCommand(Format, actionRowFor(1));
    // Drive C is refused only after the capacity has been given, so both answers are needed. The
    // final space clears the wait after the refusal and brings back the panel for the second
    // round.
    scenario.script.type("C").key(13).type("1").key(13).key(' ');
    // Back on the panel: FORMAT again, of A:, answered as a user would.
    scenario.clickCommand(Format, actionRowFor(1));
    scenario.script.type("A").key(13).type("2").key(13);
    // Enter starts the format, the label is a line of its own, and n declines to format another.
    // Leaving one out would shift the later answers onto the wrong questions.
    scenario.script.key(13).type("LABEL").key(13).type("n");
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_TRUE(refused) << scenario.dump();
    EXPECT_TRUE(std::filesystem::exists(scenario.c.root() / "KEEP.TXT"));
    EXPECT_TRUE(std::filesystem::is_empty(diskette.root()));
    EXPECT_TRUE(std::filesystem::exists(outside.root() / "SAFE.TXT"));
    EXPECT_NE(figures.find("Formatting 720K"), std::string::npos) << figures;
    EXPECT_NE(scenario.findRow("[DELDIR][NEWDIR]"), 0) << scenario.dump();
}

TEST(Format, AnUnmappedDiskDriveIsNotReady) {
    Scenario scenario;
    std::string shown;
    // No drive A is mapped in this scenario. The row is copied during the run because the keys
    // that follow move the program on from the message.
    scenario.frontend.whenRowShows(15, "Not ready reading drive A",
                                   [&] { shown = scenario.row(15); });
    scenario.clickDrive('C');
    scenario.clickCommand(Format, actionRowFor(1));  // the "no files" row
    scenario.script.type("A").key(13).type("1").key(13).key(13).key(' ');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(shown, "Not ready reading drive A") << scenario.dump();
}

TEST(Chkdsk, ShowsTheDrivesFiguresOnAClearedScreenThenTheClickPrompt) {
    Scenario scenario;
    scenario.c.file("A.TXT", std::string(10, 'a'));
    scenario.c.file("DOCS/B.TXT", std::string(5000, 'b'));
    scenario.clickDrive('C');
    scenario.clickCommand(Chkdsk, actionRowFor(2));
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // The row is compared with the prefix plus its own tail, so just the prefix is really tested
    // and the serial number may be anything.
    EXPECT_EQ(scenario.row(1),
              "Volume Serial Number is " +
                  scenario.row(1).substr(std::string("Volume Serial Number is ").size()))
        << scenario.dump();
    EXPECT_NE(scenario.findRow("bytes total disk space"), 0) << scenario.dump();
    // DOCS is the one directory counted, so the root itself is left out. The 2 user files include
    // the one inside DOCS, which shows that the count covers subdirectories.
    EXPECT_NE(scenario.findRow("bytes in 1 directories"), 0) << scenario.dump();
    EXPECT_NE(scenario.findRow("bytes in 2 user files"), 0) << scenario.dump();
    EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0);
}

}  // namespace
}  // namespace quorvex
