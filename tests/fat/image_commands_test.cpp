// The interpreter's pipes, filters and file commands on a diskette that is an image: what they
// print and the files they leave, as mtools reads them off the image and fsck.fat checks it.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

// Runs command lines on a small prepared diskette image and checks them from two sides: the rows
// left on the screen, and the files mtools and fsck.fat find on the image. SetUp only builds the
// image; the machine starts at a test's first command and then stays, so the current drive and the
// files left by one command carry over to the next.
class ImageCommandsTest : public ImageFixture {
  protected:
    void SetUp() override {
        blankImage();
        putFile("/FRUIT.TXT", "pear\r\nApple\r\nbanana\r\n");
        putFile("/B.TXT", "beta\r\n");
        putDirectory("/DOCS");
        putFile("/DOCS/NOTE.TXT", "note\r\n");
    }
    // Rows count from 1, where the cursor is put before each command.
    std::string row(int number) { return trimmedRow(machine->video(), number); }
};

TEST_F(ImageCommandsTest, PipesAndFiltersReadAndWriteTheImage) {
    struct Case {
        const char* line;
        std::vector<std::string> rows;
    };
    // The order matters: A: changes the current drive, and the relative names in the lines after
    // it depend on that. The TREE branch is split into two literals because the D of DOCS would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"TYPE A:\\FRUIT.TXT | SORT", {"Apple", "banana", "pear"}},
        {"FIND /I \"APPLE\" A:\\FRUIT.TXT", {"", "---------- A:\\FRUIT.TXT", "Apple"}},
        {"MORE < A:\\DOCS\\NOTE.TXT", {"note"}},
        {"A:", {""}},
        {"TREE",
         {"Directory PATH listing", "", "A:.",
          "\xc0\xc4\xc4\xc4"
          "DOCS"}},
        {"TRUENAME DOCS\\NEW.TXT", {"A:\\DOCS\\NEW.TXT"}},
        {"FC FRUIT.TXT B.TXT", {"Comparing files FRUIT.TXT and B.TXT", "***** FRUIT.TXT"}},
    };
    for (const Case& test : cases) {
        run(test.line);
        for (std::size_t index = 0; index < test.rows.size(); ++index) {
            if (index == 1 && test.rows[index].empty()) continue;  // the serial line
            EXPECT_EQ(row(static_cast<int>(index) + 1), test.rows[index]) << test.line << "\n"
                                                                          << screen();
        }
    }
    run("C:");
    // SORT /R gives pear, banana, Apple, and FIND /V then drops pear.
    run("SORT /R < A:\\FRUIT.TXT | FIND /V \"pear\" > A:\\SORTED.TXT");
    EXPECT_EQ(mtoolsBytes("/SORTED.TXT"), "banana\r\nApple\r\n");
    EXPECT_TRUE(checkerFindsNothing());
}

TEST_F(ImageCommandsTest, FileCommandsLeaveTheImageWhole) {
    run("COPY A:\\FRUIT.TXT+A:\\B.TXT A:\\BOTH.TXT");
    EXPECT_EQ(mtoolsBytes("/BOTH.TXT"), "pear\r\nApple\r\nbanana\r\nbeta\r\n");
    // Ctrl-Z and ENTER end the input; the Ctrl-Z itself is not stored in the file.
    script.type("typed\r\x1a\r");
    run("COPY CON A:\\TYPED.TXT");
    EXPECT_EQ(mtoolsBytes("/TYPED.TXT"), "typed\r\n");
    tree.file("c/HOST/H.TXT", "host");
    tree.file("c/HOST/SUB/S.TXT", "sub");
    // COPIED does not exist yet, so XCOPY asks whether it is a file or a directory.
    script.type("d");
    run("XCOPY C:\\HOST A:\\COPIED /S");
    EXPECT_EQ(mtoolsBytes("/COPIED/SUB/S.TXT"), "sub");
    // Across drives a move copies, and the source goes once the copy is whole.
    run("MOVE C:\\HOST\\H.TXT A:\\DOCS");
    EXPECT_EQ(mtoolsBytes("/DOCS/H.TXT"), "host");
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "c/HOST/H.TXT"));
    run("MOVE A:\\B.TXT A:\\DOCS\\B2.TXT");
    EXPECT_EQ(mtoolsBytes("/DOCS/B2.TXT"), "beta\r\n");
    // B2.TXT is asked about first although it came into DOCS last; y deletes it, and the two n
    // keep H.TXT and NOTE.TXT.
    script.type("ynn");
    run("DEL /P A:\\DOCS\\*.TXT");
    EXPECT_EQ(row(1), "A:\\DOCS\\B2.TXT,    Delete (Y/N)?Y") << screen();
    run("FOR %F IN (A:\\*.TXT) DO TYPE %F > NUL");
    EXPECT_FALSE(shows("not found")) << screen();
    std::set<std::string> expected = {
        "::/BOTH.TXT", "::/COPIED/",    "::/COPIED/H.TXT",  "::/COPIED/SUB/", "::/COPIED/SUB/S.TXT",
        "::/DOCS/",    "::/DOCS/H.TXT", "::/DOCS/NOTE.TXT", "::/FRUIT.TXT",   "::/TYPED.TXT"};
    EXPECT_EQ(mtoolsTree(), expected);
    EXPECT_TRUE(checkerFindsNothing());
}

// A copy that does not fit leaves no name behind on the image, and MOVE keeps its source.
TEST_F(ImageCommandsTest, ACopyThatDoesNotFitLeavesNothingAndMoveKeepsTheSource) {
    // 1600 KB cannot fit on a 1440 KB diskette, however empty it is.
    tree.file("c/BIG.BIN", patterned(1600 * 1024, 7));
    std::set<std::string> before = mtoolsTree();
    for (const char* line : {"XCOPY C:\\BIG.BIN A:\\", "MOVE C:\\BIG.BIN A:\\",
                             "COPY /B C:\\BIG.BIN+A:\\B.TXT A:\\JOINED.BIN"}) {
        run(line);
        EXPECT_EQ(mtoolsTree(), before) << line << "\n" << screen();
        // The first letter is left out so that the text matches in either case.
        EXPECT_TRUE(shows("nsufficient disk space")) << line << "\n" << screen();
        EXPECT_TRUE(std::filesystem::exists(tree.root() / "c/BIG.BIN")) << line;
        EXPECT_TRUE(checkerFindsNothing()) << line;
    }
}

}  // namespace
}  // namespace quorvex::testing
