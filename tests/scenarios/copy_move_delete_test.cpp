/*
 * Runs the shell's COPY, MOVE, DELETE and ATTRIB against two host directories that serve as C: and
 * D:, and checks both the screens and the files that result. The script functions only queue
 * clicks and keys in a Scenario; run() plays them, so host files and frontend callbacks have to be
 * in place before it is called. The table test takes each entry of Cases through a fresh Scenario
 * and compares the screens recorded at waits, the final first row and the host files. The tests
 * after it look at details such as colours, dates, permissions and links.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Every listing here has one entry row: the bar (and the chooser's execute line) is row 5.
constexpr int ActionRow = 5;
// These are the numbers clickCommand takes to pick a button of the bar, so they have to follow the
// program's own numbering; a wrong one would press another command.
constexpr int Copy = 1, Move = 2, Delete = 3, Attrib = 4, TagAll = 13;

// The count is cast to an unsigned size, so it must not be negative: -1 would become a huge length
// and the string constructor would throw. A text that starts at column n needs n - 1 blanks, so
// blanks(29) puts a name at column 30.
std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// --- Scripts: what the user clicks and types.

// C:\ holds only [DOCS]; C:\DOCS lists A.TXT, B.TXT, [ PREV DIR ], [ ROOT DIR ].
void openDocs(Scenario& s) {
    s.clickDrive('C');
    s.clickCell(3, 1);
}
// D:\ holds only [BACK]: pick D, enter BACK, confirm.
void chooseBack(Scenario& s) {
    s.clickDrive('D');
    s.clickCell(3, 1);
    s.script.click(ActionRow, 1);
}
// The command is clicked last because it works on the names tagged by then. A.TXT is tagged before
// B.TXT, the order in which the MOVE cases expect them to be listed.
void tagBothInDocs(Scenario& s, int command) {
    openDocs(s);
    s.clickCell(3, 1);
    s.clickCell(3, 2);
    s.clickCommand(command, ActionRow);
}
// The first cell of the root has to be a file here. In a layout where a directory came first, the
// same click would open it, as it does in openDocs.
void tagFirstInRoot(Scenario& s, int command) {
    s.clickDrive('C');
    s.clickCell(3, 1);
    s.clickCommand(command, ActionRow);
}

// COPY stops at a click prompt before it goes on to the target's panel. Without the last click the
// run would end at that prompt, and row 1 would not be BackPanel.
void copyTheWorkedExample(Scenario& s) {
    tagBothInDocs(s, Copy);
    chooseBack(s);
    s.script.click(30, 30);  // the click prompt
}
void copyFromTheRoot(Scenario& s) {
    tagFirstInRoot(s, Copy);
    s.clickDrive('D');
    s.script.click(ActionRow, 1);
    s.script.click(30, 30);
}
// The chooser is led back to C:\DOCS, the directory the tagged file is in, so source and target
// are the same file. The key after the refusal leads to the drive screen, not to a target's panel.
void copyOntoTheSourceDirectory(Scenario& s) {
    openDocs(s);
    s.clickCell(3, 1);
    s.clickCommand(Copy, ActionRow);
    s.clickDrive('C');
    s.clickCell(3, 1);  // [DOCS]
    s.script.click(ActionRow, 1);
    s.script.key('x');  // the refusal's key prompt
}
// Key 27 is Escape, pressed before the execute line is clicked, so no target is ever confirmed and
// D:\BACK stays without A.TXT.
void copyCancelledInTheChooser(Scenario& s) {
    openDocs(s);
    s.clickCell(3, 1);
    s.clickCommand(Copy, ActionRow);
    s.clickDrive('D');
    s.script.key(27);
}
// One key follows the chooser, yet the case expects the delete question, the key prompt and then
// the panel of D:\BACK. The prompt stands on the screen together with the question and takes no
// key of its own. The copies are made before the question, so n leaves both files in both places.
void moveAnsweredNo(Scenario& s) {
    tagBothInDocs(s, Move);
    chooseBack(s);
    s.script.key('n');
}
void moveConfirmed(Scenario& s) {
    tagBothInDocs(s, Move);
    chooseBack(s);
    s.script.key('y');
}
// Only A.TXT has a namesake in D:\BACK, so one overwrite question comes and B.TXT is copied
// without asking. The y then removes just B.TXT from C:\DOCS, since the A.TXT on D: is not the
// same as its source. The line about the kept file brings a click prompt, which moveConfirmed does
// not meet; the final click answers it.
void moveWithADeclinedOverwrite(Scenario& s) {
    tagBothInDocs(s, Move);
    chooseBack(s);
    s.script.key('n');  // Overwrite D:\BACK\A.TXT (Yes/No/All)?
    s.script.key('y');  // the delete question
    s.script.click(30, 30);
}
// "All" at the first name's question answers for the second name too: one press, one answer.
void copyAnsweredAll(Scenario& s) {
    tagBothInDocs(s, Copy);
    chooseBack(s);
    s.script.key('a');  // Overwrite D:\BACK\A.TXT (Yes/No/All)?
    s.script.click(30, 30);
}
void moveAnsweredAll(Scenario& s) {
    tagBothInDocs(s, Move);
    chooseBack(s);
    s.script.key('a');
    s.script.key('y');  // the delete question
}
// The key is a template argument because Case::script is a plain function pointer, which cannot
// carry a captured value. Of the four keys the table tries, Esc (27), the space bar and y delete
// the file, and n keeps it.
template <char Key>
void deleteAnswered(Scenario& s) {
    tagFirstInRoot(s, Delete);
    s.script.key(Key);
}
void deleteTypedPattern(Scenario& s) {
    s.clickDrive('C');
    s.clickCommand(Delete, ActionRow);
    s.script.type("*.BAK").key(13);
    s.script.key('y');
}
void deleteAfterTagAll(Scenario& s) {
    s.clickDrive('C');
    s.clickCommand(TagAll, ActionRow);
    s.clickCommand(Delete, ActionRow);
    s.script.key('y');
}
// A second click on a tagged cell tags the name again; it does not take the tag off. The first
// deletion removes A.TXT, the second finds nothing under that name and fails with 53, and B.TXT is
// not touched.
void deleteTaggedTwice(Scenario& s) {
    s.clickDrive('C');
    s.clickCell(3, 1);
    s.clickCell(3, 1);
    s.clickCommand(Delete, ActionRow);
    s.script.key('y');
}
// Each tagged name gets its own question, so there is one key for each, in the order of tagging.
// The y sets read-only on A.TXT; the x, which is not a yes, clears it on B.TXT.
void attribSetThenCleared(Scenario& s) {
    s.clickDrive('C');
    s.clickCell(3, 1);
    s.clickCell(3, 2);
    s.clickCommand(Attrib, ActionRow);
    s.script.key('y');  // A.TXT
    s.script.key('x');  // B.TXT
}

// --- The table.

struct HostFile {
    char drive;           // 'C' or 'D'
    const char* path;     // from the drive's root, '/' between names
    const char* content;  // nullptr: a directory (before) or absent (after)
};

// Rows in shown may come from different screens and are looked up one by one, so their sequence in
// the list carries no meaning. The list after names only the paths a case wants checked; a file
// left out of it is not looked at.
struct Case {
    const char* name;
    std::vector<HostFile> before;
    void (*script)(Scenario&);
    std::vector<std::string> shown;  // whole rows shown while the program waited for input
    std::string lastHeader;          // row 1 when the script ran out
    std::vector<HostFile> after;
};

// These constants are built at start-up in the order they are written, and Cases copies them into
// its rows, so they have to stay above the table.
const std::string DocsA = "C:\\DOCS\\A.TXT", DocsB = "C:\\DOCS\\B.TXT";
const std::vector<HostFile> DocsAndBack = {
    {'C', "DOCS/A.TXT", "alpha"}, {'C', "DOCS/B.TXT", "beta"}, {'D', "BACK", nullptr}};
const std::string Copied = blanks(27) + "1 file(s) copied";
const std::string Prompt = blanks(25) + "LEFT CLICK TO CONTINUE";
const std::string KeyPrompt = blanks(25) + "PRESS A KEY TO CONTINUE.";
const std::string DeleteQuestion = blanks(14) + "Are you sure you want the above DELETED (Y/N)?";
const std::string DriveScreen = "";  // the drive screen's first row is empty
// The count of 4 is the two files copied plus [ PREV DIR ] and [ ROOT DIR ], which a directory
// below the root lists as entries too.
const std::string BackPanel = blanks(19) + "D:\\BACK 4 FILES/DIRECTORIES.";
std::string listed(const std::string& name) {
    return blanks(29) + name;
}
std::string copiedTo(const std::string& path, const std::string& target) {
    return blanks(14) + path + " copied to " + target;
}
// The location is fixed at 3 because the failures checked with it come from DELETE. For example,
// errorLine(53) gives 29 blanks and then "ERROR  53   AT LINE  3".
std::string errorLine(int code) {
    return blanks(29) + "ERROR  " + std::to_string(code) + "   AT LINE  3";
}

// Leading blanks are part of each expected row, so a text moved by one column fails its case. An
// empty string in shown means a row with nothing on it, and an empty list leaves only the first
// row and the files to check. File contents are chosen to tell results apart: alpha and omega are
// both five bytes long, so a comparison by length alone would take the declined copy for a good
// one and delete the source. In the All cases, a leftover "old" would give away a name that was
// passed over.
const Case Cases[] = {
    {"the worked copy",
     DocsAndBack,
     copyTheWorkedExample,
     {Copied, copiedTo(DocsA, "D:\\BACK"), copiedTo(DocsB, "D:\\BACK"), "", Prompt},
     BackPanel,
     {{'D', "BACK/A.TXT", "alpha"}, {'D', "BACK/B.TXT", "beta"}, {'C', "DOCS/A.TXT", "alpha"}}},
    {"a copy from a root",
     {{'C', "A.TXT", "root"}, {'D', "BACK", nullptr}},
     copyFromTheRoot,
     {copiedTo("C:\\A.TXT", "D:\\")},
     blanks(19) + "D:\\ 2 FILES/DIRECTORIES.",
     {{'D', "A.TXT", "root"}}},
    {"the chooser confirmed on the source directory",
     DocsAndBack,
     copyOntoTheSourceDirectory,
     {blanks(19) + "YOU CANNOT COPY A FILE ONTO ITSELF", KeyPrompt},
     DriveScreen,
     {{'D', "BACK/A.TXT", nullptr}, {'C', "DOCS/A.TXT", "alpha"}}},
    {"the chooser cancelled",
     DocsAndBack,
     copyCancelledInTheChooser,
     {},
     DriveScreen,
     {{'D', "BACK/A.TXT", nullptr}}},
    {"MOVE answered n",
     DocsAndBack,
     moveAnsweredNo,
     {copiedTo(DocsB, "D:\\BACK"), "", listed(DocsA), listed(DocsB), DeleteQuestion, KeyPrompt},
     BackPanel,
     {{'D', "BACK/A.TXT", "alpha"},
      {'D', "BACK/B.TXT", "beta"},
      {'C', "DOCS/A.TXT", "alpha"},
      {'C', "DOCS/B.TXT", "beta"}}},
    {"MOVE confirmed",
     DocsAndBack,
     moveConfirmed,
     {listed(DocsA), listed(DocsB), DeleteQuestion},
     BackPanel,
     {{'D', "BACK/A.TXT", "alpha"},
      {'D', "BACK/B.TXT", "beta"},
      {'C', "DOCS/A.TXT", nullptr},
      {'C', "DOCS/B.TXT", nullptr}}},
    {"MOVE with one copy declined at the overwrite question",
     {{'C', "DOCS/A.TXT", "alpha"}, {'C', "DOCS/B.TXT", "beta"}, {'D', "BACK/A.TXT", "old"}},
     moveWithADeclinedOverwrite,
     {blanks(19) + "Overwrite D:\\BACK\\A.TXT (Yes/No/All)? N", "        0 file(s) copied",
      DeleteQuestion, blanks(14) + DocsA + " kept: its copy is not the same", Prompt},
     BackPanel,
     {{'D', "BACK/A.TXT", "old"},
      {'C', "DOCS/A.TXT", "alpha"},
      {'D', "BACK/B.TXT", "beta"},
      {'C', "DOCS/B.TXT", nullptr}}},
    // A copy as long as its source is not yet the same: its bytes are compared.
    {"MOVE with a declined copy of the same size",
     {{'C', "DOCS/A.TXT", "alpha"}, {'C', "DOCS/B.TXT", "beta"}, {'D', "BACK/A.TXT", "omega"}},
     moveWithADeclinedOverwrite,
     {blanks(19) + "Overwrite D:\\BACK\\A.TXT (Yes/No/All)? N", "        0 file(s) copied",
      DeleteQuestion, blanks(14) + DocsA + " kept: its copy is not the same", Prompt},
     BackPanel,
     {{'D', "BACK/A.TXT", "omega"},
      {'C', "DOCS/A.TXT", "alpha"},
      {'D', "BACK/B.TXT", "beta"},
      {'C', "DOCS/B.TXT", nullptr}}},
    {"COPY answered All at the first of two overwrite questions",
     {{'C', "DOCS/A.TXT", "alpha"},
      {'C', "DOCS/B.TXT", "beta"},
      {'D', "BACK/A.TXT", "old"},
      {'D', "BACK/B.TXT", "old"}},
     copyAnsweredAll,
     {blanks(19) + "Overwrite D:\\BACK\\A.TXT (Yes/No/All)? A", copiedTo(DocsA, "D:\\BACK"),
      copiedTo(DocsB, "D:\\BACK"), Prompt},
     BackPanel,
     {{'D', "BACK/A.TXT", "alpha"}, {'D', "BACK/B.TXT", "beta"}}},
    {"MOVE answered All at the first of two overwrite questions",
     {{'C', "DOCS/A.TXT", "alpha"},
      {'C', "DOCS/B.TXT", "beta"},
      {'D', "BACK/A.TXT", "old"},
      {'D', "BACK/B.TXT", "old"}},
     moveAnsweredAll,
     {copiedTo(DocsB, "D:\\BACK"), DeleteQuestion},
     BackPanel,
     {{'D', "BACK/A.TXT", "alpha"},
      {'D', "BACK/B.TXT", "beta"},
      {'C', "DOCS/A.TXT", nullptr},
      {'C', "DOCS/B.TXT", nullptr}}},
    {"DELETE answered Esc",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}},
     deleteAnswered<27>,
     {blanks(19) + "C:\\", "", listed("A.TXT"), DeleteQuestion, KeyPrompt},
     blanks(19) + "C:\\ 1 FILES/DIRECTORIES.",
     {{'C', "A.TXT", nullptr}, {'C', "B.TXT", "b"}}},
    {"DELETE answered with the space bar",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}},
     deleteAnswered<' '>,
     {DeleteQuestion},
     blanks(19) + "C:\\ 1 FILES/DIRECTORIES.",
     {{'C', "A.TXT", nullptr}}},
    {"DELETE answered y",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}},
     deleteAnswered<'y'>,
     {DeleteQuestion},
     blanks(19) + "C:\\ 1 FILES/DIRECTORIES.",
     {{'C', "A.TXT", nullptr}, {'C', "B.TXT", "b"}}},
    {"DELETE answered n",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}},
     deleteAnswered<'n'>,
     {DeleteQuestion},
     blanks(19) + "C:\\ 2 FILES/DIRECTORIES.",
     {{'C', "A.TXT", "a"}}},
    {"a typed pattern deleted as a pattern",
     {{'C', "X.BAK", "x"}, {'C', "Y.BAK", "y"}, {'C', "KEEP.TXT", "k"}},
     deleteTypedPattern,
     {listed("*.BAK"), DeleteQuestion},
     blanks(19) + "C:\\ 1 FILES/DIRECTORIES.",
     {{'C', "X.BAK", nullptr}, {'C', "Y.BAK", nullptr}, {'C', "KEEP.TXT", "k"}}},
    {"TAGALL then DELETE",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}, {'C', ".hidden", "h"}, {'C', "SUB/IN.TXT", "i"}},
     deleteAfterTagAll,
     {listed("*.*"), DeleteQuestion},
     blanks(19) + "C:\\ 1 FILES/DIRECTORIES.",
     {{'C', "A.TXT", nullptr},
      {'C', "B.TXT", nullptr},
      {'C', ".hidden", "h"},
      {'C', "SUB/IN.TXT", "i"}}},
    {"a name tagged twice",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}},
     deleteTaggedTwice,
     {listed("A.TXT"), errorLine(53)},
     DriveScreen,
     {{'C', "A.TXT", nullptr}, {'C', "B.TXT", "b"}}},
    {"ATTRIB answered y, then x",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}},
     attribSetThenCleared,
     {blanks(9) + "A          C:\\A.TXT", blanks(24) + "SET TO READ ONLY (Y/N)?",
      "A    R     C:\\A.TXT", std::string(50, '\xC4'), blanks(9) + "A          C:\\B.TXT"},
     blanks(19) + "C:\\ 2 FILES/DIRECTORIES.",
     {{'C', "A.TXT", "a"}, {'C', "B.TXT", "b"}}},
};

// A drive other than 'C' is taken as D:, so a table entry with a third letter would be looked for
// under D:.
std::filesystem::path hostPath(Scenario& s, const HostFile& file) {
    return (file.drive == 'C' ? s.c : s.d).root() / file.path;
}

// The bar stands before a row's first column and the line break after its last character, so a row
// matches only as a whole: "1 file(s) copied" without its 27 blanks is not found. All recorded
// screens are searched, which finds rows that a later screen has replaced.
bool shownAtAWait(Scenario& s, const std::string& row) {
    for (const std::string& screen : s.frontend.screensAtWaits())
        if (screen.find("|" + row + "\n") != std::string::npos) return true;
    return false;
}

// Used only in failure messages, where the dashes keep one recorded screen apart from the next.
std::string allScreens(Scenario& s) {
    std::string text;
    for (const std::string& screen : s.frontend.screensAtWaits()) text += screen + "----\n";
    return text;
}

// One test covers the whole table, so the trace is what ties a failure to its case by name.
TEST(CopyMoveDeleteAttrib, Scenarios) {
    for (const Case& test : Cases) {
        SCOPED_TRACE(test.name);
        Scenario s;
        for (const HostFile& file : test.before) {
            if (file.content)
                (file.drive == 'C' ? s.c : s.d).file(file.path, file.content);
            else
                (file.drive == 'C' ? s.c : s.d).directory(file.path);
        }
        test.script(s);
        // WaitingForInput means the script was used up and the shell wants more. Any other outcome
        // leaves the test function here, so the cases further down the table do not run; the
        // EXPECT checks below let the loop go on.
        ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput);
        for (const std::string& row : test.shown)
            EXPECT_TRUE(shownAtAWait(s, row)) << "[" << row << "]\n" << allScreens(s);
        EXPECT_EQ(s.row(1), test.lastHeader) << s.dump();
        // The same nullptr that made a directory in before now means that nothing may exist at the
        // path, neither file nor directory.
        for (const HostFile& file : test.after) {
            std::filesystem::path path = hostPath(s, file);
            if (!file.content)
                EXPECT_FALSE(std::filesystem::exists(path)) << file.path;
            else
                EXPECT_EQ(hostBytes(path), file.content) << file.path;
        }
    }
}

// A tagged name's host name shows on the panel's last row under the pointer, and the DELETE
// question shows each name's host name to its left when it is more than the name in other
// case, so two generated short names can be told apart before anything goes.
TEST(CopyMoveDeleteAttrib, TheDeleteQuestionShowsTheHostNameBesideEachShortName) {
    Scenario scenario;
    scenario.c.file("Report 2024 final.txt");
    scenario.c.file("Report 2024 summary.txt");
    scenario.c.file("notes.txt");
    scenario.clickDrive('C');
    for (int cell = 1; cell <= 3; ++cell) scenario.clickCell(3, cell);
    scenario.clickCommand(Delete, ActionRow);
    // Row 60 of the panel as the DELETE click comes: the pointer on the last name tagged.
    std::string pointerLine;
    // The row is read while the run is under way because the DELETE question replaces the panel,
    // and by the end of run() its last row is gone.
    scenario.frontend.whenTaken(8, [&] { pointerLine = scenario.row(60); });
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(pointerLine.find("C:\\REPORT~2.TXT  Report 2024 summary.txt"), 0u) << pointerLine;
    struct Row {
        const char* shortName;
        const char* hostName;  // from column 2, or none
    };
    const Row rows[] = {{"NOTES.TXT", nullptr},
                        {"REPORT~1.TXT", "Report 2024 final.txt"},
                        {"REPORT~2.TXT", "Report 2024 summary.txt"}};
    for (const Row& expected : rows) {
        int row = scenario.findRow(expected.shortName);
        ASSERT_NE(row, 0) << expected.shortName << "\n" << scenario.dump();
        // For "Report 2024 final.txt" the left part is one blank and 21 characters, 22 in all, so
        // 7 blanks follow and the short name starts at column 30. NOTES.TXT differs from notes.txt
        // only in case, so its row has 29 blanks and no host name. A left part longer than 29
        // would make the subtraction wrap around.
        std::string left = expected.hostName ? blanks(1) + expected.hostName : "";
        EXPECT_EQ(scenario.row(row), left + blanks(29 - left.size()) + expected.shortName)
            << scenario.dump();
        if (expected.hostName) {
            EXPECT_EQ(scenario.colour(row, 2), 7);
        }
    }
    // The script holds no answer, so the run ends with the question still on the screen.
    EXPECT_NE(scenario.findRow(DeleteQuestion), 0);
}

// The details the table does not show: dates kept, colours, read-only refused.

TEST(CopyMoveDeleteAttrib, TheCopyKeepsTheSourcesDates) {
    Scenario s;
    auto a = s.c.file("DOCS/A.TXT", "alpha");
    s.c.file("DOCS/B.TXT", "beta");
    s.d.directory("BACK");
    // A date 400 days back cannot be mistaken for the time of the copy. The comparison further
    // down drops fractions of a second, so a difference of less than one second still passes.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(a, old);
    int copiedColour = 0;
    // The line is gone once the click prompt is answered, so its colour is taken inside the
    // callback. Column 15 is the first character after the 14 blanks, and the starting value 0
    // fails the check if the callback never runs.
    s.frontend.whenRowShows(0, "LEFT CLICK TO CONTINUE", [&] {
        copiedColour = s.colour(s.findRow("C:\\DOCS\\A.TXT copied to"), 15);
    });
    copyTheWorkedExample(s);
    ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput);
    auto copied = std::filesystem::last_write_time(s.d.root() / "BACK" / "A.TXT");
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(copied - old).count(), 0);
    EXPECT_EQ(copiedColour, 15);
}

TEST(CopyMoveDeleteAttrib, TheRefusalIsLightMagentaWithTheBell) {
    Scenario s;
    // Files go to C: and directories to D: whatever drive an entry names, which fits DocsAndBack
    // because its one directory is BACK on D:. The casts give both branches of the conditional the
    // same type.
    for (const HostFile& file : DocsAndBack)
        file.content ? (void)s.c.file(file.path, file.content) : (void)s.d.directory(file.path);
    int refusalColour = 0;
    s.frontend.whenRowShows(0, "YOU CANNOT COPY",
                            [&] { refusalColour = s.colour(s.findRow("YOU CANNOT COPY"), 20); });
    copyOntoTheSourceDirectory(s);
    ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(refusalColour, 13);
    bool bell = false;
    // The bell is recorded as a tone of 0 hertz, and one such tone anywhere in the run is enough.
    for (const auto& tone : s.script.tones()) bell = bell || tone.hertz == 0;
    EXPECT_TRUE(bell);
}

// On a POSIX host, removing a file depends on the directory's permissions and not on the file's
// own, so mode 0444 alone would not stop it. The refusal with 75 has to come from the program
// treating a missing write permission as read-only.
TEST(CopyMoveDeleteAttrib, AReadOnlyMatchFailsWith75AndStays) {
    Scenario s;
    auto a = s.c.file("A.TXT", "a");
    chmod(a.c_str(), 0444);
    tagFirstInRoot(s, Delete);
    s.script.key('y');
    ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_TRUE(shownAtAWait(s, errorLine(75))) << allScreens(s);
    EXPECT_TRUE(std::filesystem::exists(a));
}

// OUT appears on D: as a directory but leads to a tree outside the drive. The empty outside tree
// shows that nothing was written through the link, and the count of 2 on the last panel is the two
// navigation entries with no file.
TEST(CopyMoveDeleteAttrib, ACopyIntoALinkOutOfTheDriveIsRefusedAndTheShellGoesOn) {
    Scenario s;
    testing::TempTree outside;
    s.c.file("A.TXT", "alpha");
    std::filesystem::create_directory_symlink(outside.root(), s.d.root() / "OUT");
    tagFirstInRoot(s, Copy);
    s.clickDrive('D');
    s.clickCell(3, 1);  // [OUT]
    s.script.click(ActionRow, 1);
    s.script.click(30, 30);  // the click prompt
    ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_TRUE(shownAtAWait(s, blanks(19) + "Access denied - D:\\OUT\\A.TXT not copied"))
        << allScreens(s);
    // The line under COPY's refusal does not claim the file was copied.
    EXPECT_TRUE(shownAtAWait(s, blanks(14) + "C:\\A.TXT not copied to D:\\OUT")) << allScreens(s);
    EXPECT_FALSE(shownAtAWait(s, copiedTo("C:\\A.TXT", "D:\\OUT"))) << allScreens(s);
    EXPECT_TRUE(std::filesystem::is_empty(outside.root()));
    // On to the target's panel, as after any copy.
    EXPECT_EQ(s.row(1), blanks(19) + "D:\\OUT 2 FILES/DIRECTORIES.") << s.dump();
}

// B.TXT starts without write permission, so the x has something to clear, while A.TXT starts
// writable and loses the permission through y. Only the owner's write bit is looked at.
TEST(CopyMoveDeleteAttrib, AttribSetsReadOnlyAsTheHostsWritePermission) {
    Scenario s;
    auto a = s.c.file("A.TXT", "a");
    auto b = s.c.file("B.TXT", "b");
    chmod(b.c_str(), 0444);
    int ruleColour = 0;
    s.frontend.whenRowShows(0, std::string(50, '\xC4'),
                            [&] { ruleColour = s.colour(s.findRow(std::string(50, '\xC4')), 1); });
    attribSetThenCleared(s);
    ASSERT_EQ(s.run(), Scenario::Outcome::WaitingForInput);
    auto writable = [](const std::filesystem::path& path) {
        return (std::filesystem::status(path).permissions() &
                std::filesystem::perms::owner_write) != std::filesystem::perms::none;
    };
    EXPECT_FALSE(writable(a));
    EXPECT_TRUE(writable(b));
    EXPECT_EQ(ruleColour, 10);
}

}  // namespace
}  // namespace quorvex
