#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/run_commands.h"
#include "scenario.h"
#include "support/temp_tree.h"

namespace quorvex {
namespace {

using testing::hostBytes;
using testing::Scenario;

// The command bar's first row for a panel of `entries` names, six to a row from row 3.
int actionRowFor(int entries) {
    // The division rounds up to full rows, and one blank row follows the last of them: 1 to 6
    // entries give 4 + 1 = row 5, 7 to 12 give row 6.
    return 4 + (entries + 5) / 6;
}

// The button's number on the command bar, as clickCommand takes it.
constexpr int TagAll = 13;

// A beep is recorded among the tones with 0 hertz, which keeps it apart from tones that have a
// pitch.
int bells(Scenario& scenario) {
    int count = 0;
    for (const auto& tone : scenario.script.tones()) count += tone.hertz == 0 ? 1 : 0;
    return count;
}

// Tags the cells of row 3 in order (0: TAGALL instead) and clicks the command.
void tagAndRun(Scenario& scenario, const std::vector<int>& cells, int command, int entries) {
    // `entries` must be the number of names the panel will show, directories included, since the
    // row of the bar depends on it. With a wrong row the command click would miss its button.
    int actionRow = actionRowFor(entries);
    scenario.clickDrive('C');
    for (int cell : cells) {
        if (cell == 0)
            scenario.clickCommand(TagAll, actionRow);
        else
            scenario.clickCell(3, cell);
    }
    // The command is queued last, so the names are already tagged, in the order of `cells`, when
    // it starts.
    scenario.clickCommand(command, actionRow);
}

constexpr int RenameButton = 6, RunButton = 8, ListButton = 9, EditButton = 10;

TEST(Rename, AsksFromRowTenColumnTenAndRenamesTheFile) {
    Scenario scenario;
    scenario.c.file("NOTE.TXT", "note");
    scenario.c.file("OTHER.TXT", "other");
    tagAndRun(scenario, {1}, RenameButton, 2);
    // The answer is queued behind the command click and so reaches the name prompt; 13 is the
    // Enter key that ends the line.
    scenario.script.type("NEW.TXT").key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(10), std::string(9, ' ') + "Enter NEW NAME for file NOTE.TXT? NEW.TXT");
    EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0) << scenario.dump();
    EXPECT_FALSE(std::filesystem::exists(scenario.c.root() / "NOTE.TXT"));
    EXPECT_EQ(hostBytes(scenario.c.root() / "NEW.TXT"), "note");
}

// Refusals and failures: nothing is renamed or replaced.
TEST(Rename, RefusesTwoNamesAndTagAllAndReportsTheRenameFailures) {
    struct Case {
        const char* what;
        std::vector<int> cells;
        const char* typed;    // the new name, or none
        const char* refusal;  // the text on row 10 from column 25, or none
        int failure;          // the trap's FailureCode, or 0
    };
    const Case cases[] = {
        {"two names", {1, 2}, nullptr, "Select 1 file only to RENAME !", 0},
        {"tag-all", {0}, nullptr, "Select 1 file only to RENAME !", 0},
        {"a name in use", {1}, "OTHER.TXT", nullptr, 58},
        {"a wildcard", {1}, "N*.TXT", nullptr, 64},
        {"a name outside the drive, through a link", {1}, "OUT\\NOTE.TXT", nullptr, 58},
    };
    for (const Case& test : cases) {
        Scenario scenario;
        scenario.c.file("NOTE.TXT", "note");
        scenario.c.file("OTHER.TXT", "other");
        testing::TempTree outside;
        // OUT looks like a directory of C: but leads to a host directory outside the drive's tree.
        // Renaming to OUT\NOTE.TXT would carry the file out of the drive, which the last check of
        // the loop rules out.
        std::filesystem::create_directory_symlink(outside.root(), scenario.c.root() / "OUT");
        tagAndRun(scenario, test.cells, RenameButton, 3);
        // The two refused cases type nothing, because the refusal comes in place of the name
        // prompt.
        if (test.typed) scenario.script.type(test.typed).key(13);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        if (test.refusal) {
            EXPECT_EQ(scenario.row(10), std::string(24, ' ') + test.refusal) << test.what << "\n"
                                                                             << scenario.dump();
            EXPECT_EQ(scenario.colour(10, 25), 13) << test.what;
            EXPECT_EQ(bells(scenario), 1) << test.what;
            EXPECT_EQ(scenario.row(11), std::string(25, ' ') + "LEFT CLICK TO CONTINUE")
                << test.what;
        } else {
            int row = scenario.findRow("ERROR");
            ASSERT_NE(row, 0) << test.what << "\n" << scenario.dump();
            // Cutting 29 characters leaves the text from column 30 on, so the failure code and the
            // line number are compared exactly.
            EXPECT_EQ(scenario.row(row).substr(29),
                      "ERROR  " + std::to_string(test.failure) + "   AT LINE  6")
                << test.what;
        }
        // Checked for refusals and failures alike: both files keep their names and their contents.
        EXPECT_EQ(hostBytes(scenario.c.root() / "NOTE.TXT"), "note") << test.what;
        EXPECT_EQ(hostBytes(scenario.c.root() / "OTHER.TXT"), "other") << test.what;
        EXPECT_FALSE(std::filesystem::exists(outside.root() / "NOTE.TXT")) << test.what;
    }
}

// In a directory reached through a link out of the drive, a rename is refused as any whose
// access is.
TEST(Rename, InADirectoryOutsideTheDriveIsARefusalOfAccess) {
    Scenario scenario;
    testing::TempTree outside;
    outside.file("X.TXT", "x");
    std::filesystem::create_directory_symlink(outside.root(), scenario.c.root() / "LINK");
    scenario.clickDrive('C');
    scenario.clickCell(3, 1);  // into C:\\LINK: X.TXT, [ PREV DIR ], [ ROOT DIR ]
    scenario.clickCell(3, 1);
    scenario.clickCommand(RenameButton, actionRowFor(3));
    scenario.script.type("NEWX.TXT").key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    int row = scenario.findRow("ERROR");
    ASSERT_NE(row, 0) << scenario.dump();
    EXPECT_EQ(scenario.row(row).substr(29), "ERROR  58   AT LINE  6") << scenario.dump();
    EXPECT_EQ(testing::namesIn(outside.root()), std::set<std::string>{"X.TXT"});
}

// Ctrl+O on the panel shows again what a batch file's ECHO left before the panel came back,
// until a key; the panel returns as it was, the tag kept. Before any program ran it beeps.
TEST(Run, CtrlOShowsTheScreenTheLastProgramLeftAndThePanelComesBack) {
    constexpr char CtrlO = 15;
    Scenario scenario;
    scenario.c.file("GO.BAT", "@ECHO FLASHED BY\r\n");
    scenario.c.file("NOTE.TXT");
    scenario.clickDrive('C');
    scenario.script.key(CtrlO);  // nothing to show yet
    scenario.clickCell(3, 1);    // GO.BAT
    scenario.clickCommand(RunButton, actionRowFor(2));
    scenario.script.key(13);
    scenario.clickCell(3, 2);  // NOTE.TXT, tagged on the panel that came back
    scenario.script.key(CtrlO);
    scenario.script.key('x');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(bells(scenario), 1);
    const std::vector<std::string>& screens = scenario.frontend.screensAtWaits();
    auto shown = std::find_if(screens.begin(), screens.end(), [](const std::string& screen) {
        return screen.find("FLASHED BY") != std::string::npos &&
               screen.find("FILES/DIRECTORIES.") == std::string::npos;
    });
    EXPECT_NE(shown, screens.end()) << "the batch file's screen was not shown again";
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
    EXPECT_NE(scenario.findRow("FILES/DIRECTORIES."), 0) << scenario.dump();
    EXPECT_EQ(scenario.state().selection.count, 1);
    EXPECT_EQ(scenario.colour(3, 15), 15) << "NOTE.TXT still shows tagged";
}

// GO.BAT writes its first parameter into RESULT.TXT.
const char* const GoBatch = "@ECHO OFF\r\nECHO GO RAN [%1] [%2]> RESULT.TXT\r\n";

TEST(Run, ABatchFileRunsThroughCallWithAndWithoutParameters) {
    struct Case {
        const char* parameters;
        const char* result;
    };
    const Case cases[] = {
        {"", "GO RAN [] []"}, {"X", "GO RAN [X] []"}, {"/Y Z", "GO RAN [/Y] [Z]"}};
    for (const Case& test : cases) {
        Scenario scenario;
        scenario.c.file("GO.BAT", GoBatch);
        scenario.c.file("NOTE.TXT");
        // Names are sorted on the panel, so GO.BAT is cell 1 and NOTE.TXT cell 2.
        tagAndRun(scenario, {1}, RunButton, 2);
        std::string runLine, promptLine;
        // The parameter screen is replaced once the batch file has run and the panel is back, so
        // both rows are copied while they show. The copied prompt row includes the typed answer:
        // for "X" it ends in "? X".
        scenario.frontend.whenRowShows(12, "Enter any Parameters", [&] {
            runLine = scenario.row(10);
            promptLine = scenario.row(12);
        });
        scenario.script.type(test.parameters).key(13);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.parameters;
        EXPECT_EQ(runLine, std::string(19, ' ') + "C:\\      CALL GO.BAT");
        std::string typed = test.parameters[0] ? std::string(" ") + test.parameters : "";
        EXPECT_EQ(promptLine, " Enter any Parameters or just Press Return ?" + typed);
        // A blank joins the parameters to the command only when there are some: "X" gives "CALL
        // GO.BAT X", while plain Enter gives "CALL GO.BAT" with nothing after it.
        std::string expected = test.parameters[0] ? std::string("CALL GO.BAT ") + test.parameters
                                                  : std::string("CALL GO.BAT");
        EXPECT_EQ(scenario.state().commandLine, expected);
        EXPECT_EQ(hostBytes(scenario.c.root() / "RESULT.TXT"), std::string(test.result) + "\r\n")
            << test.parameters;
        // Back on the panel, which shows what the batch file made.
        EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
        // RESULT.TXT did not exist when the panel was first drawn, so finding it means the
        // directory was read again after the run.
        EXPECT_NE(scenario.findRow("RESULT.TXT"), 0) << scenario.dump();
    }
}

TEST(Run, OnlyTheFirstOfThreeNamesRuns) {
    Scenario scenario;
    scenario.c.file("A.BAT", "@ECHO A> A.OUT\r\n");
    scenario.c.file("B.BAT", "@ECHO B> B.OUT\r\n");
    scenario.c.file("C.BAT", "@ECHO C> C.OUT\r\n");
    // B.BAT is tagged first though it is second on the panel, so the test tells the first tag from
    // the first name shown. Each batch file leaves its own .OUT file as a trace.
    tagAndRun(scenario, {2, 1, 3}, RunButton, 3);
    scenario.script.key(13);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_TRUE(std::filesystem::exists(scenario.c.root() / "B.OUT"));
    EXPECT_FALSE(std::filesystem::exists(scenario.c.root() / "A.OUT"));
    EXPECT_FALSE(std::filesystem::exists(scenario.c.root() / "C.OUT"));
}

// Both refusals: a beep, the message at row 10, column 1 of the 80x25 screen in bright white,
// then the click prompt.
TEST(Run, RefusesNamesThatAreNoProgramsAndTagAll) {
    struct Case {
        const char* what;
        std::vector<int> cells;
        const char* message;
        int promptRow;
    };
    const Case cases[] = {
        {"no extension", {2}, "Only .EXE or .COM or .BAT files can be run !", 12},
        {"tag-all", {0}, "Select 1 file only to RUN !", 11},  // the line was not ended
    };
    for (const Case& test : cases) {
        Scenario scenario;
        scenario.c.file("GO.BAT", GoBatch);
        scenario.c.file("MAKEFILE", "all:");
        tagAndRun(scenario, test.cells, RunButton, 2);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput) << test.what;
        // No click is queued for the prompt, so the run stops there with the text screen still up.
        EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Text80x25) << test.what;
        EXPECT_EQ(scenario.row(10), test.message) << test.what << "\n" << scenario.dump();
        EXPECT_EQ(scenario.colour(10, 1), 15) << test.what;
        EXPECT_EQ(bells(scenario), 1) << test.what;
        EXPECT_EQ(scenario.row(test.promptRow), std::string(25, ' ') + "LEFT CLICK TO CONTINUE")
            << test.what << "\n"
            << scenario.dump();
        // GO.BAT is among the files of the tag-all case; had it been run, it would have written
        // RESULT.TXT.
        EXPECT_FALSE(std::filesystem::exists(scenario.c.root() / "RESULT.TXT"));
    }
}

// The extension is compared exactly: "exe" in lower case is not "EXE".
TEST(Run, ALowerCaseExtensionIsRefused) {
    Scenario scenario;
    scenario.c.file("go.exe", "#!/bin/sh\n");
    // The name is put into the selection directly and runProgram is called as a single step,
    // without a panel click, so the check gets the name in exactly this spelling.
    scenario.runStep([](Shell& shell) {
        shell.state.selection.add("go.exe");
        EXPECT_EQ(commands::runProgram(shell), State::ClickPrompt);
    });
    EXPECT_EQ(scenario.row(10), "Only .EXE or .COM or .BAT files can be run !");
}

// A host executable named GO.COM runs in the 80x25 terminal with the typed parameter, its
// output below the parameter line (it waits for a key, so the screen can be read).
TEST(Run, AHostProgramRunsWithItsParameterOnTheTextScreen) {
    Scenario scenario;
    std::filesystem::path program =
        scenario.c.file("GO.COM", "#!/bin/sh\necho \"GO RAN WITH $1\"\nread wait\n");
    // The host starts a script by its "#!" line only if the file may be executed, so the owner is
    // given that right here.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    tagAndRun(scenario, {1}, RunButton, 1);
    scenario.script.type("X").key(13);
    std::string shown;
    pc::VideoMode mode{};
    // The script stops at its `read` after the echo, which keeps row 13 on the screen long enough
    // to be copied together with the video mode.
    scenario.frontend.whenRowShows(13, "GO RAN", [&] {
        shown = scenario.row(13);
        mode = scenario.machine().video().mode();
    });
    // The Enter before this one ended the parameter line; this one goes to the program, which then
    // ends normally and lets the shell return to the panel.
    scenario.script.key(13);  // ends the program's read
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(shown, "GO RAN WITH X");
    EXPECT_EQ(mode, pc::VideoMode::Text80x25);
    EXPECT_EQ(scenario.state().commandLine, "GO.COM X");
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
}

// A DOS .COM runs the same way on the CPU: its command tail is the parameter, and the panel
// comes back when it ends well.
TEST(Run, ADosProgramRunsWithItsParameterOnTheTextScreenAndThePanelComesBack) {
    // Prints "DOS RAN WITH" and its tail (INT 21h 09h, 02h), waits for a key (INT 16h 00h),
    // and exits with 0.
    const unsigned char code[] = {0xb4, 0x09, 0xba, 0x24, 0x01, 0xcd, 0x21, 0xbe, 0x81, 0x00,
                                  0x8a, 0x0e, 0x80, 0x00, 0x30, 0xed, 0xe3, 0x09, 0xac, 0x88,
                                  0xc2, 0xb4, 0x02, 0xcd, 0x21, 0xe2, 0xf7, 0xb4, 0x00, 0xcd,
                                  0x16, 0xb8, 0x00, 0x4c, 0xcd, 0x21, 'D',  'O',  'S',  ' ',
                                  'R',  'A',  'N',  ' ',  'W',  'I',  'T',  'H',  '$'};
    Scenario scenario;
    scenario.c.file("GO.COM", std::string(reinterpret_cast<const char*>(code), sizeof code));
    tagAndRun(scenario, {1}, RunButton, 1);
    scenario.script.type("X").key(13);
    std::string shown;
    pc::VideoMode mode{};
    scenario.frontend.whenRowShows(13, "DOS RAN", [&] {
        shown = scenario.row(13);
        mode = scenario.machine().video().mode();
    });
    scenario.script.key(13);  // the key it waits for
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(shown.substr(0, 12), "DOS RAN WITH");
    EXPECT_EQ(shown.back(), 'X');
    EXPECT_EQ(mode, pc::VideoMode::Text80x25);
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
}

// A program that fails, or cannot be started, leaves what it said on the 80x25 screen until a
// click.
TEST(Run, AFailureStaysOnTheScreenUntilAClick) {
    struct Case {
        const char* what;
        const char* program;
        const char* shown;
    };
    const Case cases[] = {
        {"a program ending with status 3", "#!/bin/sh\necho FAILED HERE\nexit 3\n", "FAILED HERE"},
        // mov ah,9; mov dx,010Ch; int 21h; mov ax,4C03h; int 21h
        {"a DOS program ending with code 3",
         "\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x03\x4C\xCD\x21"
         "DOS FAILED$",
         "DOS FAILED"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Scenario scenario;
        std::filesystem::path program = scenario.c.file("GO.COM", test.program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        tagAndRun(scenario, {1}, RunButton, 1);
        scenario.script.key(13);
        ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
        EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Text80x25) << scenario.dump();
        EXPECT_NE(scenario.findRow(test.shown), 0) << scenario.dump();
        EXPECT_NE(scenario.findRow("LEFT CLICK TO CONTINUE"), 0) << scenario.dump();
    }
}

// LIST comes from the start directory and EDIT from the interpreter's search; here both are
// batch files that log the name they were given.
class ViewerAndEditorRuns : public ::testing::Test {
  protected:
    ViewerAndEditorRuns() {
        scenario.c.file("B.TXT", "b");
        scenario.c.file("A.TXT", "a");
        // ">>" adds a line for each run, so the log keeps the number and the order of the runs.
        // The full path C:\LOG gathers both tools' lines in one file whatever the current
        // directory is.
        scenario.c.file("TOOLS/LIST.BAT", "@ECHO LIST %1>> C:\\LOG\r\n");
        scenario.c.file("TOOLS/EDIT.BAT", "@ECHO EDIT %1>> C:\\LOG\r\n");
        scenario.machine().environment().set("PATH", "C:\\TOOLS;Z:\\");
        // startDir is set once the drive screen shows, after the run has begun and in time for the
        // LIST command. It ends in a backslash because the expected command line, C:\TOOLS\LIST
        // A.TXT, has LIST right behind it.
        scenario.frontend.whenRowShows(8, "Quorvex.",
                                       [this] { scenario.state().startDir = "C:\\TOOLS\\"; });
    }
    std::string log() { return hostBytes(scenario.c.root() / "LOG"); }

    Scenario scenario;
};

TEST_F(ViewerAndEditorRuns, ListRunsOncePerNameInTagOrder) {
    // The panel holds A.TXT, B.TXT and [TOOLS], hence 3 entries. Tagging cell 2 before cell 1
    // makes tag order differ from panel order.
    tagAndRun(scenario, {2, 1}, ListButton, 3);  // B.TXT, then A.TXT
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(log(), "LIST B.TXT\r\nLIST A.TXT\r\n");
    // Each run replaces the command line, so the one for the last name is left.
    EXPECT_EQ(scenario.state().commandLine, "C:\\TOOLS\\LIST A.TXT");
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
}

TEST_F(ViewerAndEditorRuns, ListUnderTagAllRunsOnceWithAllFiles) {
    tagAndRun(scenario, {0}, ListButton, 3);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    // A single line shows that the pattern was passed on as it is, not one run for each file.
    EXPECT_EQ(log(), "LIST *.*\r\n");
}

TEST_F(ViewerAndEditorRuns, EditRunsOncePerNameInTagOrder) {
    tagAndRun(scenario, {2, 1}, EditButton, 3);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(log(), "EDIT B.TXT\r\nEDIT A.TXT\r\n");
    EXPECT_EQ(scenario.state().commandLine, "EDIT A.TXT");
}

TEST_F(ViewerAndEditorRuns, EditUnderTagAllIsRefused) {
    tagAndRun(scenario, {0}, EditButton, 3);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(4), "SELECT FILES INDIVIDUALY!") << scenario.dump();
    EXPECT_EQ(scenario.colour(4, 1), 13);
    EXPECT_EQ(scenario.row(6), std::string(25, ' ') + "LEFT CLICK TO CONTINUE");
    EXPECT_EQ(scenario.machine().video().mode(), pc::VideoMode::Grid80x60);
    // Nothing but the two batch files writes LOG, so its absence shows that no editor was started.
    EXPECT_FALSE(std::filesystem::exists(scenario.c.root() / "LOG"));
}

}  // namespace
}  // namespace quorvex
