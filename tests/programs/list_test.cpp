// LIST driven by keys: paging and scrolling, search, the files of a pattern, and how bytes
// are shown.
#include <string>

#include "machine/programs/screen/full_screen.h"
#include "program_fixture.h"

namespace quorvex::testing {
namespace {

namespace scan = pc::scan;
namespace colour = programs::colour;
constexpr char Escape = 27;

// Lines grow with their digits, and the percentages expected below depend on that. With CR LF, 100
// lines take 9 * 8 + 90 * 9 + 10 = 892 bytes.
std::string numberedLines(int count, const char* lineEnd) {
    std::string text;
    for (int line = 1; line <= count; ++line) text += "Line " + std::to_string(line) + lineEnd;
    return text;
}

using ListTest = ProgramTest;

// The keys are scripted first and consumed while LIST runs. Screen n is a copy taken as event n
// came, before that key took effect, so screen 0 is the view as the file was opened.
TEST_F(ListTest, KeysMoveThroughTheFile) {
    tree.file("NOTES.TXT", numberedLines(100, "\r\n"));
    struct Step {
        std::string key;
        const char* topRow;    // row 2, the first row of text
        const char* position;  // the end of the title row
    } steps[] = {
        {pc::extendedKey(scan::Down), "Line 2", "Line 2  Col 1  23%"},
        {pc::extendedKey(scan::PageDown), "Line 25", "Line 25  Col 1  46%"},
        {pc::extendedKey(scan::Up), "Line 24", "Line 24  Col 1  45%"},
        {pc::extendedKey(scan::End), "Line 78", "Line 78  Col 1  100%"},
        {pc::extendedKey(scan::Down), "Line 78", "Line 78  Col 1  100%"},  // no further
        {pc::extendedKey(scan::PageUp), "Line 55", "Line 55  Col 1  76%"},
        {pc::extendedKey(scan::Home), "Line 1", "Line 1  Col 1  22%"},
    };
    for (const Step& step : steps) key(step.key);
    // Besides ending the viewer, this key makes the recorder keep the screen that the last step
    // left.
    key('q');
    run("Z:\\LIST NOTES.TXT");  // as the shell runs it, from the start directory

    EXPECT_TRUE(rowAt(0, 1).starts_with(" LIST  C:\\NOTES.TXT ")) << rowAt(0, 1);
    EXPECT_EQ(rowAt(0, 2), "Line 1");
    EXPECT_EQ(rowAt(0, 24), "Line 23");
    EXPECT_NE(rowAt(0, 25).find("Esc Quit"), std::string::npos);
    for (std::size_t index = 0; index < std::size(steps); ++index) {
        int seen = static_cast<int>(index) + 1;  // the screen when the next key came
        EXPECT_EQ(rowAt(seen, 2), steps[index].topRow) << "after step " << index;
        std::string title = rowAt(seen, 1);
        EXPECT_TRUE(title.ends_with(steps[index].position))
            << "after step " << index << ": " << title;
    }
}

TEST_F(ListTest, SearchFindsForwardIgnoringCaseAndAgain) {
    tree.file("NOTES.TXT", numberedLines(200, "\n"));
    key('f').type("NE 7").key('\r');     // events 0-5; line 7 is on the screen
    key('a');                            // 6: again, line 70 is not
    key('a');                            // 7: line 71 is
    key('/').type("nothing").key('\r');  // 8-16
    key('q');                            // 17
    run("LIST NOTES.TXT");

    // Screen 2 was kept as the E came, so the prompt holds only the N.
    EXPECT_EQ(rowAt(2, 25), " Find: N");
    EXPECT_EQ(rowAt(6, 2), "Line 1");
    EXPECT_EQ(columnsIn(6, 8, colour::Match), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(rowAt(7, 2), "Line 70");
    EXPECT_TRUE(rowAt(7, 1).ends_with("Line 70  Col 1  42%")) << rowAt(7, 1);
    EXPECT_EQ(columnsIn(7, 2, colour::Match), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(rowAt(8, 2), "Line 70");
    EXPECT_EQ(columnsIn(8, 3, colour::Match), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_TRUE(columnsIn(8, 2, colour::Match).empty());
    EXPECT_EQ(rowAt(17, 25), " Not found: nothing");
    // The one bell comes from the failed search; the three that found something are silent.
    EXPECT_EQ(bells(), 1);
}

TEST_F(ListTest, NextAndPreviousGoThroughTheFilesOfAPattern) {
    tree.file("ALPHA.TXT", "alpha\n");
    tree.file("BETA.TXT", "beta\n");
    tree.file("GAMMA.DAT", "gamma\n");
    tree.directory("DIR.TXT");
    // The second n has no file to go to, so it leaves BETA.TXT open with a message and a bell. The
    // p then goes back to ALPHA.TXT.
    key('n').key('n').key('p').key(Escape);
    run("LIST *.TXT");

    // The count of 2 shows that GAMMA.DAT and the directory DIR.TXT are both left out, though the
    // directory's name fits the pattern.
    EXPECT_TRUE(rowAt(0, 1).starts_with(" LIST  C:\\ALPHA.TXT  (1 of 2)")) << rowAt(0, 1);
    EXPECT_EQ(rowAt(0, 2), "alpha");
    EXPECT_TRUE(rowAt(1, 1).starts_with(" LIST  C:\\BETA.TXT  (2 of 2)")) << rowAt(1, 1);
    EXPECT_EQ(rowAt(1, 2), "beta");
    EXPECT_EQ(rowAt(2, 25), " This is the last file");
    EXPECT_EQ(rowAt(3, 2), "alpha");
    EXPECT_EQ(bells(), 1);
}

TEST_F(ListTest, APatternInAnotherDirectoryNamesItsFilesByTheirFullPaths) {
    tree.file("DOCS/NOTE.TXT", "note\n");
    tree.file("DOCS/.HIDDEN.TXT", "hidden\n");
    // The first run takes n and q, the second run the last q. Event numbers carry on across runs,
    // so screen 2 belongs to the second run.
    key('n').key('q').key('q');
    run("LIST DOCS\\*.*");
    run("LIST C:\\DOCS\\NOTE.TXT");
    EXPECT_TRUE(rowAt(0, 1).starts_with(" LIST  C:\\DOCS\\NOTE.TXT ")) << rowAt(0, 1);
    EXPECT_EQ(rowAt(1, 25), " There is no other file");  // the hidden file is not listed
    EXPECT_EQ(rowAt(2, 2), "note");
}

TEST_F(ListTest, TabsAreExpandedAndOtherBytesShowTheirShapes) {
    // The length is explicit and counts all 16 bytes, line ends included.
    tree.file("BYTES.TXT", std::string("a\tb\x01\x1b\xb0\x7f end\r\n\tx\n", 16));
    key('q');
    run("LIST BYTES.TXT");
    // Tab stops are 8 columns apart: the a fills column 1 and the tab pads to column 8, so b lands
    // in column 9. The control bytes reach the screen cells unchanged.
    EXPECT_EQ(rowAt(0, 2), "a       b\x01\x1b\xb0\x7f end");
    EXPECT_EQ(rowAt(0, 3), "        x");
}

TEST_F(ListTest, AFileWithoutLineEndsStillPagesAndScrolls) {
    std::string bytes;
    // Each block is 1024 bytes of one letter closed by a bar, so the letter on a row tells which
    // block it starts in.
    for (int block = 0; block < 100; ++block) bytes += std::string(1023, 'a' + block % 26) + '|';
    tree.file("BLOB.BIN", bytes);
    key(pc::extendedKey(scan::PageDown)).key(pc::extendedKey(scan::Right)).key('q');
    run("LIST BLOB.BIN");
    EXPECT_EQ(rowAt(0, 2), std::string(80, 'a'));
    EXPECT_EQ(rowAt(0, 3), std::string(80, 'b'));  // a long line is cut into rows of 1 KiB
    EXPECT_NE(rowAt(1, 2), rowAt(0, 2));
    // PageDown puts row 23 (from 0) on top, so the view ends after 46 of 100 KiB. Right moves 10
    // columns, and the line number stays 1 because cut rows are still one line.
    EXPECT_TRUE(rowAt(2, 1).ends_with("Line 1  Col 11  46%")) << rowAt(2, 1);
}

TEST_F(ListTest, CtrlCEndsTheViewer) {
    tree.file("A.TXT", "a\n");
    key('\x03');
    run("LIST A.TXT");
    EXPECT_EQ(rowAt(0, 2), "a");
    EXPECT_EQ(trimmedRow(machine().video(), 2), "");  // ended, its screen cleared
}

TEST_F(ListTest, ALongNameIsTakenWithOrWithoutItsQuotes) {
    tree.file("My Letter.txt", "Dear all");
    key('q').key('q');
    run("LIST \"My Letter.txt\"");
    // Without quotes, the words after LIST are joined into one name rather than taken as two
    // files.
    run("LIST My Letter.txt");
    EXPECT_EQ(rowAt(0, 2), "Dear all") << dumpAt(0);
    EXPECT_EQ(rowAt(1, 2), "Dear all") << dumpAt(1);
}

TEST_F(ListTest, ANameThatIsNotThereOrMatchesNothingIsSaid) {
    // Each message waits for one key, which also makes the recorder keep its screen. A key left
    // unread would fail the fixture's TearDown.
    key('q').key('x');
    run("LIST MISSING.TXT");
    EXPECT_NE(rowAt(0, 12).find("File not found"), std::string::npos) << dumpAt(0);
    run("LIST *.ZZZ");
    EXPECT_NE(rowAt(1, 12).find("No file matches *.ZZZ"), std::string::npos) << dumpAt(1);
}

}  // namespace
}  // namespace quorvex::testing
