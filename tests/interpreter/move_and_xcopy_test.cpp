// MOVE and XCOPY on a host drive: what they print and the files they leave.
#include <filesystem>

#include "interpreter/interpreter_fixture.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

// SRC holds two files, a subdirectory with a file and an empty one, which is what tells /S from
// /E. DST exists from the start, so XCOPY need not ask what it is.
class MoveAndXcopyTest : public InterpreterTest {
  protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        tree.file("SRC/A.TXT", "a");
        tree.file("SRC/B.DAT", "b");
        tree.file("SRC/SUB/C.TXT", "c");
        tree.directory("SRC/EMPTY");
        tree.directory("DST");
    }
    bool exists(const char* name) { return std::filesystem::exists(tree.root() / name); }
    std::string bytes(const char* name) { return hostBytes(tree.root() / name); }
};

TEST_F(MoveAndXcopyTest, MoveCarriesFilesAndRenamesADirectory) {
    // A comma separates the sources, and the report shows full paths in lower case.
    run("MOVE SRC\\A.TXT,SRC\\B.DAT DST");
    EXPECT_EQ(rows(1, 2), (std::vector<std::string>{"c:\\src\\a.txt => c:\\dst\\a.txt [ok]",
                                                    "c:\\src\\b.dat => c:\\dst\\b.dat [ok]"}))
        << screen();
    EXPECT_EQ(bytes("DST/A.TXT"), "a");
    EXPECT_FALSE(exists("SRC/A.TXT"));
    // NEW.TXT is no directory, so it is taken as the new name, and the file lands in the current
    // directory, the root.
    run("MOVE DST\\A.TXT NEW.TXT");
    EXPECT_EQ(bytes("NEW.TXT"), "a");
    // Replacing asks first; No leaves both files.
    tree.file("DST/NEW.TXT", "old");
    script.type("n");
    run("MOVE NEW.TXT DST");
    EXPECT_EQ(row(1), "Overwrite C:\\DST\\NEW.TXT (Yes/No/All)? N") << screen();
    EXPECT_EQ(bytes("DST/NEW.TXT"), "old");
    EXPECT_TRUE(exists("NEW.TXT"));
    run("MOVE /Y NEW.TXT DST");
    EXPECT_EQ(bytes("DST/NEW.TXT"), "a");
    EXPECT_FALSE(exists("NEW.TXT"));
    // MOVED does not exist, so the directory itself takes that name and its contents come along.
    run("MOVE SRC\\SUB MOVED");
    EXPECT_EQ(row(1), "c:\\src\\sub => c:\\moved [ok]") << screen();
    EXPECT_EQ(bytes("MOVED/C.TXT"), "c");
    // The second line needs several files in DST: the steps above have left B.DAT and NEW.TXT
    // there.
    const std::pair<const char*, const char*> refused[] = {
        {"MOVE GONE.TXT DST", "File not found - GONE.TXT"},
        {"MOVE DST\\*.* ONE.TXT", "Cannot move multiple files to a single file"},
        {"MOVE A.TXT", "Required parameter missing"},
    };
    for (const auto& [line, message] : refused) {
        run(line);
        EXPECT_EQ(row(1), message) << line << "\n" << screen();
    }
}

TEST_F(MoveAndXcopyTest, XcopyCopiesTreesAndAsksWhatANewTargetIs) {
    // OUT does not exist and could be either kind of name, so XCOPY asks. The key must be queued
    // before run(), which returns only when the command is done.
    script.type("d");
    run("XCOPY SRC OUT /S");
    EXPECT_EQ(rows(1, 7), (std::vector<std::string>{
                              "Does OUT specify a file name", "or directory name on the target",
                              "(F = file, D = directory)?D", "Reading source file(s)...",
                              "SRC\\A.TXT", "SRC\\B.DAT", "SRC\\SUB\\C.TXT"}))
        << screen();
    EXPECT_EQ(row(8), "        3 File(s) copied");
    EXPECT_EQ(bytes("OUT/SUB/C.TXT"), "c");
    // /S passes over empty directories; /E in the next run creates them, even though the pattern
    // *.TXT matches nothing inside.
    EXPECT_FALSE(exists("OUT/EMPTY"));
    run("XCOPY SRC\\*.TXT DST /S /E");
    EXPECT_TRUE(exists("DST/EMPTY"));
    EXPECT_EQ(bytes("DST/SUB/C.TXT"), "c");
    EXPECT_FALSE(exists("DST/B.DAT"));
    script.type("f");
    run("XCOPY SRC\\B.DAT ONE.DAT");
    EXPECT_EQ(bytes("ONE.DAT"), "b");
    // Nothing is replaced without the question.
    tree.file("DST/A.TXT", "keep");
    script.type("n");
    run("XCOPY SRC\\A.TXT DST");
    EXPECT_EQ(bytes("DST/A.TXT"), "keep");
    run("XCOPY SRC\\A.TXT DST /Y");
    EXPECT_EQ(bytes("DST/A.TXT"), "a");
    // These are a target inside its own source, a pattern without matches, a missing source, a
    // file copied to where it already is, and an unknown switch.
    const std::pair<const char*, const char*> refused[] = {
        {"XCOPY SRC SRC\\SUB /S", "Cannot perform a cyclic copy"},
        {"XCOPY SRC\\*.XYZ DST", "File not found - SRC\\*.XYZ"},
        {"XCOPY GONE.TXT", "File not found - GONE.TXT"},
        {"XCOPY SRC\\A.TXT SRC", "File cannot be copied onto itself"},
        {"XCOPY /Q", "Invalid parameter - /Q"},
    };
    for (const auto& [line, message] : refused) {
        run(line);
        EXPECT_TRUE(screenShows(message)) << line << "\n" << screen();
    }
}

TEST_F(MoveAndXcopyTest, XcopyTakesFilesToBackUpOrChangedSinceADate) {
    // With its archive bit cleared, B.DAT is no longer due for backup, so /M must pass over it and
    // take A.TXT alone.
    run("ATTRIB -A SRC\\B.DAT");
    run("XCOPY SRC DST /M");
    EXPECT_TRUE(exists("DST/A.TXT"));
    EXPECT_FALSE(exists("DST/B.DAT"));
    // /M cleared A.TXT's archive bit: a second /A run finds nothing.
    std::filesystem::remove(tree.root() / "DST/A.TXT");
    run("XCOPY SRC DST /A");
    EXPECT_FALSE(exists("DST/A.TXT"));
    // The files were written during this test, so a date in 2099 shuts them out and one in 1990
    // lets them in. A.TXT is absent from DST before both runs, so its presence afterwards tells
    // which run copied it.
    run("XCOPY SRC DST /D:01-01-2099");
    EXPECT_FALSE(exists("DST/A.TXT"));
    run("XCOPY SRC DST /D:01-01-1990");
    EXPECT_TRUE(exists("DST/A.TXT"));
    // The trailing backslash marks ASKED as a directory, so no file-or-directory question uses up
    // a key: "y" goes to A.TXT and "n" to B.DAT.
    script.type("yn");
    run("XCOPY SRC DST\\ASKED\\ /P");
    EXPECT_EQ(rows(2, 3), (std::vector<std::string>{"SRC\\A.TXT (Y/N)?Y", "SRC\\B.DAT (Y/N)?N"}))
        << screen();
    EXPECT_TRUE(exists("DST/ASKED/A.TXT"));
    EXPECT_FALSE(exists("DST/ASKED/B.DAT"));
}

}  // namespace
}  // namespace quorvex::testing
