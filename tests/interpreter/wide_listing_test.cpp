// The wide listing read back from the video memory cell by cell, as the shell's capture
// reads it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "interpreter/interpreter_fixture.h"

namespace quorvex::testing {
namespace {

// Fields are 15 cells wide; the widest bracketed name, such as [ABCDEFGH.IJK], takes 14 and leaves
// one blank before the next.
constexpr int NameColumns[] = {1, 16, 31, 46, 61};

// Names of a names row as the capture reads them: runs of non-blank cells in columns 1-77.
std::vector<std::string> namesOnRow(const pc::VideoMemory& video, int row) {
    std::vector<std::string> names;
    // Uses the untrimmed row: on a trimmed one, substr would throw for fields past the end of the
    // text.
    std::string text = rowText(video, row).substr(0, 77);
    for (int column : NameColumns) {
        std::string field = text.substr(static_cast<std::size_t>(column - 1), 15);
        // For a blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // field is erased and then skipped.
        field.erase(field.find_last_not_of(' ') + 1);
        if (!field.empty()) names.push_back(field);
    }
    return names;
}

using WideListingTest = InterpreterTest;

TEST_F(WideListingTest, HostDriveHeaderHasTheSerialLineAndNamesFromRowSix) {
    // The sizes, 5 and 2 bytes, add up to the 7 in the summary; the directory adds nothing to the
    // count of files.
    tree.file("README.TXT", "hello");
    tree.file("NOTES", "12");
    tree.directory("DOCS");
    run("DIR /w");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), " Volume in drive C has no label");
    // A V in column 2 of row 3 tells this header from that of drive Z:, where the directory line
    // stands there.
    EXPECT_EQ(video().cell(3, 2).character, 'V') << screen();
    EXPECT_EQ(row(3).substr(0, 25), " Volume Serial Number is ");
    EXPECT_EQ(row(4), " Directory of C:\\");
    EXPECT_EQ(rowText(video(), 4).substr(14, 3), "C:\\");  // the path from column 15
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(namesOnRow(video(), 6), (std::vector<std::string>{"[DOCS]", "NOTES", "README.TXT"}));
    // The comparison stops after "7 bytes", since the free space that follows depends on the
    // host's disk.
    EXPECT_EQ(row(7).substr(0, 39), "         2 file(s)              7 bytes");
    EXPECT_NE(row(7).find(" bytes free"), std::string::npos);
    EXPECT_EQ(video().cell(7, 1).character, ' ');
    EXPECT_EQ(video().cursorRow(), 8);
    EXPECT_EQ(video().cursorColumn(), 1);
}

TEST_F(WideListingTest, SystemDriveHasNoSerialLine) {
    // The current drive lasts from one run to the next, so the DIR that follows lists Z:.
    run("Z:");
    run("DIR /w");
    EXPECT_EQ(row(2), " Volume in drive Z is SYSTEM") << screen();
    EXPECT_EQ(row(3), " Directory of Z:\\");
    EXPECT_NE(video().cell(3, 2).character, 'V');
    EXPECT_EQ(row(4), "");
}

TEST_F(WideListingTest, SubdirectoryListsDotEntriesFirst) {
    tree.file("DOCS/A.TXT");
    run("CD DOCS");
    run("DIR /w");
    EXPECT_EQ(row(4), " Directory of C:\\DOCS") << screen();
    EXPECT_EQ(namesOnRow(video(), 6), (std::vector<std::string>{"[.]", "[..]", "A.TXT"}));
}

// 250 names fill 50 rows; 251 need 51 and leave the cursor on row 58, the header still on
// screen. Every name is read back at its column, in order.
TEST_F(WideListingTest, TwoHundredFiftyAndTwoHundredFiftyOneNames) {
    // Both rounds share one tree: the second writes the first 250 files again and adds F00250.DAT.
    for (int count : {250, 251}) {
        for (int index = 0; index < count; ++index) {
            char name[32];
            // The zeros in front make the order of the names the same as the order of the numbers,
            // which the check by index below relies on.
            std::snprintf(name, sizeof name, "F%05d.DAT", index);
            tree.file(name, "x");
        }
        run("DIR /w");
        // Rounds up to whole rows of five: 254 / 5 gives 50 and 255 / 5 gives 51.
        int nameRows = (count + 4) / 5;
        EXPECT_EQ(row(4), " Directory of C:\\") << count << "\n" << screen();
        std::vector<std::string> names;
        for (int number = 6; number < 6 + nameRows; ++number) {
            EXPECT_EQ(video().cell(number, 77).character, ' ') << "row " << number;
            for (std::string& name : namesOnRow(video(), number)) names.push_back(name);
        }
        // Must stop the test when it fails, because the loop below indexes names up to count.
        ASSERT_EQ(names.size(), static_cast<std::size_t>(count)) << count;
        for (int index = 0; index < count; ++index) {
            char name[32];
            std::snprintf(name, sizeof name, "F%05d.DAT", index);
            EXPECT_EQ(names[static_cast<std::size_t>(index)], name);
        }
        // The summary follows the names directly, on row 56 or 57, with the cursor one row below;
        // that fits the 60 rows, so nothing scrolls away.
        int summaryRow = 6 + nameRows;
        EXPECT_EQ(video().cell(summaryRow, 1).character, ' ') << count;
        EXPECT_NE(row(summaryRow).find(std::to_string(count) + " file(s)"), std::string::npos);
        EXPECT_EQ(video().cursorRow(), count == 251 ? 58 : 57) << count;
    }
}

TEST_F(WideListingTest, LongPathIsDrawnWhole) {
    std::string path = "ALPHADIR/BRAVODIR/CHARLIE/DELTADIR/ECHODIR";
    tree.file(path + "/X.TXT");
    run("CD ALPHADIR\\BRAVODIR\\CHARLIE\\DELTADIR\\ECHODIR");
    run("DIR /w");
    std::string expected = "C:\\ALPHADIR\\BRAVODIR\\CHARLIE\\DELTADIR\\ECHODIR";
    // Keeps the test meaningful if the path is ever edited. At 45 characters, after the 14 of "
    // Directory of ", it still fits on one row of 80.
    ASSERT_GT(expected.size(), 31u);
    EXPECT_EQ(row(4), " Directory of " + expected) << screen();
}

TEST_F(WideListingTest, NothingFoundIsReportedBelowTheHeader) {
    tree.file("A.TXT");
    run("DIR /w  *.XYZ");
    EXPECT_EQ(row(4), " Directory of C:\\") << screen();
    // The message takes the place of the first names row and no summary follows, so the cursor
    // stops on row 7.
    EXPECT_EQ(row(6), "File not found");
    EXPECT_EQ(video().cursorRow(), 7);
}

// Every way the shell and a user write the same wide listing.
TEST_F(WideListingTest, SwitchesAndPatternsInAnyOrder) {
    tree.file("A.TXT");
    tree.file("B.DOC");
    tree.file("NOEXT");
    tree.directory("SUB");
    // An empty names list marks the case that lists SUB itself, where the dot entries and the path
    // in the header are checked instead.
    struct Case {
        std::string line;
        std::vector<std::string> names;
    };
    // Plain /O puts directories first, while /O:N sorts them in among the files by name. "*."
    // takes names without an extension, directories included, and a bare A finds A.TXT. No case
    // has more than five names, so reading row 6 is enough.
    const Case cases[] = {
        {"DIR/W", {"A.TXT", "B.DOC", "NOEXT", "[SUB]"}},
        {"dir /w", {"A.TXT", "B.DOC", "NOEXT", "[SUB]"}},
        {"DIR *.TXT /W", {"A.TXT"}},
        {"DIR /W *.txt", {"A.TXT"}},
        {"DIR /w  *.", {"NOEXT", "[SUB]"}},
        {"DIR /W/O:N", {"A.TXT", "B.DOC", "NOEXT", "[SUB]"}},
        {"DIR/W /A:D /O:N", {"[SUB]"}},
        {"DIR /W /A:-D", {"A.TXT", "B.DOC", "NOEXT"}},
        {"DIR /W /O", {"[SUB]", "A.TXT", "B.DOC", "NOEXT"}},
        {"DIR /W SUB", {}},
        {"DIR /W A", {"A.TXT"}},
    };
    for (const Case& item : cases) {
        run(item.line);
        std::vector<std::string> names = namesOnRow(video(), 6);
        if (item.names.empty()) {
            EXPECT_EQ(row(4), " Directory of C:\\SUB") << item.line << "\n" << screen();
            EXPECT_EQ(names, (std::vector<std::string>{"[.]", "[..]"})) << item.line;
        } else {
            EXPECT_EQ(names, item.names) << item.line << "\n" << screen();
        }
    }
}

TEST_F(WideListingTest, HiddenEntriesOnlyWithTheAttributeSwitch) {
    // The leading dot is what makes a host file hidden here.
    tree.file(".secret");
    tree.file("SHOWN.TXT");
    run("DIR /W");
    EXPECT_EQ(namesOnRow(video(), 6), (std::vector<std::string>{"SHOWN.TXT"})) << screen();
    run("DIR /W /A:H");
    // Must stop the test on failure, as front() on an empty vector is undefined.
    ASSERT_EQ(namesOnRow(video(), 6).size(), 1u) << screen();
    // ".secret" is no 8.3 name, so the listing shows a made-up short name; the test does not fix
    // which.
    EXPECT_NE(namesOnRow(video(), 6).front(), "SHOWN.TXT");
    run("DIR /W /A");
    EXPECT_EQ(namesOnRow(video(), 6).size(), 2u) << screen();
}

// Broken links, a FIFO, an unreadable directory and a link back up the tree: every listing
// ends, and the readable names are all there.
TEST_F(WideListingTest, HostileTreeListsWithoutHangingOrCrashing) {
    tree.file("GOOD.TXT", "data");
    tree.file("SUB/INNER.TXT", "inner");
    std::filesystem::create_symlink(tree.root() / "missing", tree.root() / "broken");
    // Following this link would lead from the root to SUB and back to the root without end.
    std::filesystem::create_directory_symlink(tree.root(), tree.root() / "SUB" / "loop");
    ASSERT_EQ(mkfifo((tree.root() / "pipe").c_str(), 0600), 0);
    tree.directory("LOCKED");
    tree.file("LOCKED/HIDDEN.TXT");
    // Done after HIDDEN.TXT is made, because nothing can be created in the directory once its
    // permissions are gone.
    chmod((tree.root() / "LOCKED").c_str(), 0);

    run("DIR /W");
    EXPECT_NE(row(6).find("GOOD.TXT"), std::string::npos) << screen();
    EXPECT_NE(row(6).find("PIPE"), std::string::npos) << screen();

    run("DIR /S /B");
    EXPECT_TRUE(screenShows("C:\\SUB\\INNER.TXT")) << screen();
    EXPECT_TRUE(screenShows("C:\\GOOD.TXT")) << screen();
    EXPECT_FALSE(screenShows("C:\\SUB\\loop\\GOOD.TXT")) << screen();  // the loop is not entered

    run("DIR /S /W");
    // The total is printed after the walk, so seeing it shows that the walk came to its end.
    EXPECT_TRUE(screenShows("Total files listed:")) << screen();

    run("DIR LOCKED");
    // Root reads a directory whatever its mode bits say, so the refusal can be expected for other
    // users alone.
    if (geteuid() != 0) {
        EXPECT_TRUE(screenShows("Access denied")) << screen();
    }
}

}  // namespace
}  // namespace quorvex::testing
