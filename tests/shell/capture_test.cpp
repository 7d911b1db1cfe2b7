/*
 * Tests how a directory listing becomes the shell's entry table, and how command lines are run.
 * Each capture test builds a temporary tree, makes a directory current through the command shell,
 * sets the listing status and filter, and calls captureDirectory. That call reports back through
 * the same shell state: current directory, entries, count and a new status, which can steer the
 * next capture. The last tests call commandShell.run directly for its length limit, its search for
 * the interpreter and the cursor position it leaves.
 */
#include "listing/capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/name_scan.h"
#include "shell_fixture.h"
#include "support/failure_of.h"
#include "support/screen_text.h"

namespace quorvex {
namespace {

using testing::failureOf;
using testing::screenDump;
using testing::ShellFixture;
using testing::trimmedRow;

std::vector<std::string> entriesOf(const ShellState& state) {
    std::vector<std::string> names;
    // Entries are numbered from 1, so the last one is at `count` itself.
    for (int slot = 1; slot <= state.entries.count; ++slot) names.push_back(state.entries[slot]);
    return names;
}

// Makes C: current and moves to a directory of it, as navigation does.
void enter(ShellFixture& fixture, const std::string& directory) {
    // The drive comes first because a CD without a drive letter acts on the current drive, and the
    // fixture starts on Z:.
    fixture.shell.commandShell.run("C:");
    fixture.shell.commandShell.run("CD " + directory);
}

TEST(CaptureDirectory, ReadsTheHeaderAndFinishesTheNames) {
    ShellFixture fixture;
    // The host names are lower case and b.txt is made before a.txt, yet the capture must give
    // upper-case names in sorted order. The bracketed names follow the files because [ sorts after
    // the letters, and a space sorts before the S of SUB.
    fixture.tree.file("abcdefgh/abcdefgh/abcdefgh/abcdefgh/b.txt", "bb");
    fixture.tree.file("abcdefgh/abcdefgh/abcdefgh/abcdefgh/a.txt", "a");
    fixture.tree.directory("abcdefgh/abcdefgh/abcdefgh/abcdefgh/sub");
    enter(fixture, "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH");
    fixture.shell.state.listingStatus = ListingStatus::PlainListing;
    captureDirectory(fixture.shell);
    const ShellState& state = fixture.shell.state;
    // Four levels of eight letters make a path of 2 + 4 * 9 = 38 characters, which must come back
    // whole.
    EXPECT_EQ(state.currentDir, "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH")
        << screenDump(fixture.machine.video());
    EXPECT_EQ(state.listingStatus, ListingStatus::NamesRead);
    EXPECT_EQ(entriesOf(state),
              (std::vector<std::string>{"A.TXT", "B.TXT", "[ PREV DIR ]", "[ ROOT DIR ]", "[SUB]"}))
        << screenDump(fixture.machine.video());
    EXPECT_EQ(fixture.shell.screen.configuration(), Configuration::Grid80x60);
}

TEST(CaptureDirectory, ListsWithTheFilterByStatus) {
    using enum ListingStatus;
    // `status` and `filter` go in; `statusAfter` and `entries` are what the capture must leave.
    struct Case {
        const char* name;
        ListingStatus status;
        std::string filter;
        ListingStatus statusAfter;
        std::vector<std::string> entries;
    };
    // The filter text "ignored" shows that a plain listing doesn't use it. The " *." pattern
    // matches names without an extension, which here is DOCS alone. When nothing matches, the
    // message stands in the third entry behind two of four blanks.
    const Case cases[] = {
        {"plain", PlainListing, "ignored", NamesRead, {"A.EXE", "B.TXT", "[DOCS]"}},
        {"empty filter lists everything",
         FilteredListing,
         "",
         NamesRead,
         {"A.EXE", "B.TXT", "[DOCS]"}},
        {"pattern", FilteredListing, "*.EXE", NamesRead, {"A.EXE"}},
        {"directories", FilteredListing, " *.", NamesRead, {"[DOCS]"}},
        {"nothing found",
         FilteredListing,
         "*.XYZ",
         NothingFound,
         {"    ", "    ", "NO FILES OR DIRECTORIES"}},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        fixture.tree.file("a.exe", "x");
        fixture.tree.file("b.txt", "y");
        fixture.tree.directory("docs");
        enter(fixture, "\\");
        ShellState& state = fixture.shell.state;
        state.listingStatus = test.status;
        state.listingFilter = test.filter;
        captureDirectory(fixture.shell);
        EXPECT_EQ(state.currentDir, "C:\\") << test.name;
        EXPECT_EQ(state.listingStatus, test.statusAfter) << test.name;
        std::vector<std::string> read = entriesOf(state);
        // Compares as many leading entries as the case lists; a shorter result is padded with
        // empty strings and can't match.
        read.resize(test.entries.size());
        EXPECT_EQ(read, test.entries) << test.name << "\n" << screenDump(fixture.machine.video());
    }
}

TEST(CaptureDirectory, TooManyNamesAskForAFilterAndTheNextCaptureUsesIt) {
    ShellFixture fixture;
    // Adding 1000 and cutting the first digit pads the number: 1 becomes 1001 and then "001". The
    // names run from f001.txt to f249.txt, and the two .exe files bring the total to 251.
    for (int number = 1; number <= 249; ++number)
        fixture.tree.file("f" + std::to_string(1000 + number).substr(1) + ".txt");
    fixture.tree.file("a.exe");
    fixture.tree.file("b.exe");
    enter(fixture, "\\");
    ShellState& state = fixture.shell.state;
    state.listingStatus = ListingStatus::PlainListing;
    // Queued before the call because captureDirectory itself asks for the filter and reads this
    // line.
    fixture.script.type("*.EXE\r");
    captureDirectory(fixture.shell);
    EXPECT_EQ(state.listingStatus, ListingStatus::TooMany) << screenDump(fixture.machine.video());
    EXPECT_EQ(state.listingFilter, "*.EXE");
    EXPECT_EQ(state.entries.count, 251);
    EXPECT_EQ(state.currentDir, "C:\\");
    // Names on rows 6 to 56, the summary on 57, the prompt on 59; Enter scrolled it up one.
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 58), std::string(TooManyPrompt) + "*.EXE")
        << screenDump(fixture.machine.video());
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 3), " Directory of C:\\");

    // Nothing is typed this time: the TooMany status and the filter left by the first call are
    // enough to narrow the listing to two names.
    captureDirectory(fixture.shell);
    EXPECT_EQ(state.listingStatus, ListingStatus::NamesRead);
    EXPECT_EQ(entriesOf(state), (std::vector<std::string>{"A.EXE", "B.EXE"}));
}

TEST(CaptureDirectory, StartDirectoryModeReadsOnlyTheDirectory) {
    ShellFixture fixture;
    ShellState& state = fixture.shell.state;
    // Marks the table beforehand, to prove that this mode leaves both the entries and their count
    // alone.
    state.entries.at(1) = "KEPT";
    state.entries.count = 7;
    state.startDirMode = true;
    captureDirectory(fixture.shell);
    // The fixture was never moved to C:, so its starting drive is reported.
    EXPECT_EQ(state.startDir, "Z:\\") << screenDump(fixture.machine.video());
    EXPECT_EQ(state.currentDir, "Z:\\");
    EXPECT_EQ(state.entries[1], "KEPT");
    EXPECT_EQ(state.entries.count, 7);
    EXPECT_EQ(state.listingStatus, ListingStatus::PlainListing);
}

TEST(CommandShell, ALineOver124CharactersFailsWith5) {
    ShellFixture fixture;
    // "ECHO " is 5 characters, so 120 more make 125 and fail, while the 119 below make exactly 124
    // and pass.
    EXPECT_EQ(failureOf([&] { fixture.shell.commandShell.run("ECHO " + std::string(120, 'x')); }),
              5);
    fixture.shell.commandShell.run("ECHO " + std::string(119, 'x'));
}

TEST(CommandShell, WithoutComspecTheInterpreterIsTakenFromTheCurrentDrivesRoot) {
    ShellFixture fixture;
    fixture.machine.environment().set("COMSPEC", "");
    fixture.shell.commandShell.run("ECHO FROM Z");
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 1), "FROM Z");
    // This still runs, because Z: is current when the interpreter is looked for. The next command
    // looks in the root of C:, an empty tree, and fails.
    fixture.shell.commandShell.run("C:");
    EXPECT_EQ(failureOf([&] { fixture.shell.commandShell.run("ECHO FROM C"); }), 5);
}

TEST(CommandShell, OutputEndingOnTheLastRowIsFollowedByALineEnd) {
    ShellFixture fixture;
    // Starts on the last of the 60 rows. BOTTOM is written there and ends on row 58, so the screen
    // has scrolled twice: once for the echo's own line end and once for the added one.
    fixture.shell.screen.moveCursor(60, 1);
    fixture.shell.commandShell.run("ECHO BOTTOM");
    EXPECT_EQ(fixture.machine.video().cursorRow(), 59);
    EXPECT_EQ(fixture.machine.video().cursorColumn(), 1);
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 58), "BOTTOM");
}

}  // namespace
}  // namespace quorvex
