/*
 * Checks the services that change or read files: making and removing directories, deleting,
 * renaming, the read-only mark and access by handle. The fixture builds a fresh host tree for each
 * test, the test acts on it through dos(), and the outcome is mostly confirmed on the host itself
 * through std::filesystem. Refusals are compared by failure number. Steps within a test lean on
 * earlier ones, such as a renamed file or an open handle, so they cannot be reordered freely.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dos/dos_fixture.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using Mode = dos::Dos::OpenMode;

// A tree with a bit of everything the services refuse.
class ServicesTest : public DosFixture {
  protected:
    ServicesTest() {
        tree.file("A.TXT", "a");
        tree.file("B.TXT", "b");
        // The one ordinary root file without an extension, which the "*." pattern picks out.
        tree.file("NOTE", "n");
        // A leading dot on the host makes the file hidden to DOS, and deleteFiles passes over
        // hidden files.
        tree.file(".hidden", "h");
        // Written first and locked afterwards. Without write bits the file counts as read-only,
        // and as a match of *.TXT it blocks a whole delete.
        tree.file("locked.txt", "l");
        ::chmod((tree.root() / "locked.txt").c_str(), 0444);
        tree.file("DOCS/INNER.TXT", "i");
        tree.directory("EMPTY");
        // Empty, so the missing write bits are the reason removeDirectory refuses it.
        tree.directory("SEALED");
        ::chmod((tree.root() / "SEALED").c_str(), 0555);
        // Gets the short name LONGDI~1, which the rename cases use as a name already taken.
        tree.file("long directory name/x.txt");
    }
};

TEST_F(ServicesTest, FailureCodes) {
    struct Case {
        const char* what;
        // Takes the Dos as an argument, so the lambdas capture nothing and the table can be
        // constant.
        std::function<void(dos::Dos&)> action;
        int failure;
    };
    // As used here, 53 is a missing file in a good path and 76 a path that leads nowhere. 75 is a
    // refused access, 71 a drive with no disk, 58 a name in use and 74 a rename across drives. 64
    // is a bad name or a wildcard, except that makeDirectory answers 76 for a bad name. 5 covers a
    // bad handle and renames that make no sense, such as moving a directory into itself.
    const Case cases[] = {
        {"cd to a file", [](dos::Dos& d) { d.changeDirectory("A.TXT"); }, 76},
        {"cd to nothing", [](dos::Dos& d) { d.changeDirectory("NOWHERE"); }, 76},
        {"cd below a file", [](dos::Dos& d) { d.changeDirectory("A.TXT\\X"); }, 76},
        {"cd to no drive", [](dos::Dos& d) { d.changeDirectory("Q:\\"); }, 76},
        {"cd on a drive with no disk", [](dos::Dos& d) { d.changeDirectory("A:\\"); }, 71},
        {"cd below the system root", [](dos::Dos& d) { d.changeDirectory("Z:\\X"); }, 76},
        {"md that exists", [](dos::Dos& d) { d.makeDirectory("DOCS"); }, 75},
        {"md over a file", [](dos::Dos& d) { d.makeDirectory("a.txt"); }, 75},
        {"md at the root", [](dos::Dos& d) { d.makeDirectory("\\"); }, 75},
        {"md with an empty name", [](dos::Dos& d) { d.makeDirectory(""); }, 76},
        {"md in a missing path", [](dos::Dos& d) { d.makeDirectory("NOWHERE\\NEW"); }, 76},
        {"md with a bad name", [](dos::Dos& d) { d.makeDirectory("A*B"); }, 76},
        {"md on the system drive", [](dos::Dos& d) { d.makeDirectory("Z:\\NEW"); }, 75},
        {"md with no disk", [](dos::Dos& d) { d.makeDirectory("A:\\NEW"); }, 71},
        {"rd not empty", [](dos::Dos& d) { d.removeDirectory("DOCS"); }, 75},
        {"rd read-only", [](dos::Dos& d) { d.removeDirectory("SEALED"); }, 75},
        {"rd missing", [](dos::Dos& d) { d.removeDirectory("NOWHERE"); }, 76},
        {"rd a file", [](dos::Dos& d) { d.removeDirectory("A.TXT"); }, 76},
        {"rd the root", [](dos::Dos& d) { d.removeDirectory("\\"); }, 75},
        {"delete nothing matching", [](dos::Dos& d) { d.deleteFiles("*.DOC"); }, 53},
        {"delete a missing file", [](dos::Dos& d) { d.deleteFiles("GONE.TXT"); }, 53},
        {"delete a directory", [](dos::Dos& d) { d.deleteFiles("DOCS"); }, 53},
        {"delete a hidden file", [](dos::Dos& d) { d.deleteFiles(".hidden"); }, 53},
        {"delete a read-only file", [](dos::Dos& d) { d.deleteFiles("LOCKED.TXT"); }, 75},
        {"delete in a missing path", [](dos::Dos& d) { d.deleteFiles("NOWHERE\\*.*"); }, 76},
        {"delete on the system drive", [](dos::Dos& d) { d.deleteFiles("Z:\\*.*"); }, 75},
        {"delete with no disk", [](dos::Dos& d) { d.deleteFiles("A:\\*.*"); }, 71},
        {"rename a missing file", [](dos::Dos& d) { d.rename("GONE.TXT", "NEW.TXT"); }, 53},
        {"rename in a missing path", [](dos::Dos& d) { d.rename("NOWHERE\\A", "B"); }, 76},
        {"rename to a missing path", [](dos::Dos& d) { d.rename("A.TXT", "NOWHERE\\A"); }, 76},
        {"rename onto a name in use", [](dos::Dos& d) { d.rename("A.TXT", "b.txt"); }, 58},
        {"rename onto a read-only file", [](dos::Dos& d) { d.rename("A.TXT", "LOCKED.TXT"); }, 58},
        {"rename onto a long name", [](dos::Dos& d) { d.rename("A.TXT", "LONGDI~1"); }, 58},
        {"rename to another drive", [](dos::Dos& d) { d.rename("A.TXT", "D:\\A.TXT"); }, 74},
        {"rename with a wildcard", [](dos::Dos& d) { d.rename("*.TXT", "X.TXT"); }, 64},
        {"rename to a wildcard", [](dos::Dos& d) { d.rename("A.TXT", "X.*"); }, 64},
        {"rename to a bad name", [](dos::Dos& d) { d.rename("A.TXT", "X|Y"); }, 64},
        {"rename the root", [](dos::Dos& d) { d.rename("\\", "X"); }, 5},
        {"rename into itself", [](dos::Dos& d) { d.rename("DOCS", "DOCS\\SUB"); }, 5},
        {"rename on the system drive", [](dos::Dos& d) { d.rename("Z:\\PKZIP.EXE", "Z:\\X"); }, 58},
        {"open a missing file", [](dos::Dos& d) { d.open("GONE.TXT", Mode::Read); }, 53},
        {"open in a missing path", [](dos::Dos& d) { d.open("NOWHERE\\A.TXT", Mode::Read); }, 76},
        {"open a directory", [](dos::Dos& d) { d.open("DOCS", Mode::Read); }, 75},
        {"open the root", [](dos::Dos& d) { d.open("\\", Mode::Read); }, 75},
        {"open a wildcard", [](dos::Dos& d) { d.open("*.TXT", Mode::Read); }, 64},
        {"write a read-only file", [](dos::Dos& d) { d.open("LOCKED.TXT", Mode::Write); }, 75},
        {"append a read-only file", [](dos::Dos& d) { d.open("locked.txt", Mode::Append); }, 75},
        {"write a directory", [](dos::Dos& d) { d.open("DOCS", Mode::Write); }, 75},
        {"write a bad name", [](dos::Dos& d) { d.open("A<B", Mode::Write); }, 64},
        {"write in a missing path", [](dos::Dos& d) { d.open("NOWHERE\\A", Mode::Write); }, 76},
        {"write on the system drive", [](dos::Dos& d) { d.open("Z:\\NEW.TXT", Mode::Write); }, 75},
        {"open a bad handle", [](dos::Dos& d) { d.readByte(99); }, 5},
        {"read-only on a missing file", [](dos::Dos& d) { d.setReadOnly("GONE", true); }, 53},
        {"read-only on the system drive",
         [](dos::Dos& d) { d.setReadOnly("Z:\\PKZIP.EXE", false); }, 75},
    };
    // The cases share one Dos and one tree, so a case that wrongly succeeded could disturb those
    // after it. failureOf gives 0 when nothing failed, and the label tells which case broke.
    for (const Case& c : cases) EXPECT_EQ(failureOf([&] { c.action(dos()); }), c.failure) << c.what;
    // Nothing above changed the tree.
    EXPECT_TRUE(fs::exists(tree.root() / "A.TXT"));
    EXPECT_TRUE(fs::exists(tree.root() / "locked.txt"));
    EXPECT_TRUE(fs::exists(tree.root() / "DOCS" / "INNER.TXT"));
    EXPECT_TRUE(fs::exists(tree.root() / "SEALED"));
    // The refused rename to D: must not have left a copy there.
    EXPECT_FALSE(fs::exists(other.root() / "A.TXT"));
}

TEST_F(ServicesTest, DirectoriesAreMadeEnteredAndRemoved) {
    // The host gets the name as typed, space and case included. DOS sees it as NEWFOL~1, the name
    // it is removed by below.
    dos().makeDirectory("New Folder");
    EXPECT_TRUE(fs::is_directory(tree.root() / "New Folder"));
    dos().makeDirectory("C:\\DOCS\\SUB");
    dos().changeDirectory("docs\\sub");
    EXPECT_EQ(dos().currentDirectory(dos::DriveC), "\\DOCS\\SUB");
    // The current directory and the ones above it stay.
    EXPECT_EQ(failureOf([&] { dos().removeDirectory("C:\\DOCS\\SUB"); }), 75);
    EXPECT_EQ(failureOf([&] { dos().removeDirectory("\\DOCS"); }), 75);
    // SUB can be removed only once it is no longer on the current path.
    dos().changeDirectory("\\");
    dos().removeDirectory("DOCS\\SUB");
    dos().removeDirectory("NEWFOL~1");
    dos().removeDirectory("EMPTY");
    EXPECT_FALSE(fs::exists(tree.root() / "DOCS" / "SUB"));
    EXPECT_FALSE(fs::exists(tree.root() / "New Folder"));
    EXPECT_FALSE(fs::exists(tree.root() / "EMPTY"));
}

TEST_F(ServicesTest, DeleteTakesOrdinaryMatchingFiles) {
    tree.file("DOCS/C.TXT", "c");
    // Its name matches *.TXT, but deleteFiles takes files alone, so the directory and its content
    // stay.
    tree.file("DOCS/sub.txt/keep", "");  // a directory that looks like a file
    dos().deleteFiles("C:\\DOCS\\*.TXT");
    EXPECT_FALSE(fs::exists(tree.root() / "DOCS" / "INNER.TXT"));
    EXPECT_FALSE(fs::exists(tree.root() / "DOCS" / "C.TXT"));
    EXPECT_TRUE(fs::exists(tree.root() / "DOCS" / "sub.txt" / "keep"));
    // Works in the root, the current directory. NOTE goes, while DOCS and EMPTY also lack an
    // extension but are directories.
    dos().deleteFiles("*.");  // only the names without an extension
    EXPECT_FALSE(fs::exists(tree.root() / "NOTE"));
    EXPECT_TRUE(fs::exists(tree.root() / "A.TXT"));
    dos().deleteFiles("long directory name\\x.txt");  // a long path names its file too
    EXPECT_FALSE(fs::exists(tree.root() / "long directory name" / "x.txt"));
}

TEST_F(ServicesTest, DeleteRefusesBeforeTouchingAnything) {
    // locked.txt is among the matches: nothing at all is deleted.
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("*.TXT"); }), 75);
    EXPECT_TRUE(fs::exists(tree.root() / "A.TXT"));
    EXPECT_TRUE(fs::exists(tree.root() / "B.TXT"));
    EXPECT_TRUE(fs::exists(tree.root() / ".hidden"));
    // With the one read-only match cleared, the next delete has nothing left to refuse.
    dos().setReadOnly("LOCKED.TXT", false);
    dos().deleteFiles("*.*");
    EXPECT_FALSE(fs::exists(tree.root() / "A.TXT"));
    EXPECT_FALSE(fs::exists(tree.root() / "locked.txt"));
    EXPECT_TRUE(fs::exists(tree.root() / ".hidden"));  // hidden files are not ordinary
    EXPECT_TRUE(fs::is_directory(tree.root() / "DOCS"));
}

TEST_F(ServicesTest, RenameKeepsTheFile) {
    dos().rename("A.TXT", "Renamed File.txt");
    // The first byte shows that the content came along and not just the name.
    EXPECT_EQ(std::ifstream(tree.root() / "Renamed File.txt").get(), 'a');
    // The long name given above is already reachable by its short form.
    dos().rename("RENAME~1.TXT", "DOCS\\MOVED.TXT");  // within the drive, into a directory
    EXPECT_TRUE(fs::exists(tree.root() / "DOCS" / "MOVED.TXT"));
    // On the DOS side both names are the same, so the file must not count as its own obstacle.
    // Otherwise this would fail with 58, like renaming A.TXT to b.txt.
    dos().rename("B.TXT", "b.txt");  // a change of case only
    EXPECT_TRUE(fs::exists(tree.root() / "b.txt"));
    EXPECT_FALSE(fs::exists(tree.root() / "B.TXT"));
    dos().rename("locked.txt", "STILL.TXT");  // read-only files may be renamed
    EXPECT_TRUE(fs::exists(tree.root() / "STILL.TXT"));
    dos().rename("EMPTY", "FULL");  // and directories
    EXPECT_TRUE(fs::is_directory(tree.root() / "FULL"));
}

TEST_F(ServicesTest, ReadOnlyMapsOntoTheWriteBits) {
    auto path = tree.root() / "A.TXT";
    ::chmod(path.c_str(), 0664);
    // Drops all three write bits: 0664 becomes 0444.
    dos().setReadOnly("A.TXT", true);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(dos().stat("A.TXT")->attributes.readOnly);
    EXPECT_EQ(failureOf([&] { dos().open("A.TXT", Mode::Write); }), 75);
    // Making the file writable again respects the umask. With 022, only the owner's write bit is
    // added to 0444, giving 0644 and not the earlier 0664. The umask belongs to the whole process,
    // so the test fixes it for this call and puts it back at once.
    mode_t mask = ::umask(022);
    dos().setReadOnly("A.TXT", false);
    ::umask(mask);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    dos::Attributes attributes = dos().stat("A.TXT")->attributes;
    EXPECT_FALSE(attributes.readOnly);
    // An ordinary file carries the archive attribute; a directory, checked below, does not.
    EXPECT_TRUE(attributes.archive);
    EXPECT_TRUE(dos().stat(".hidden")->attributes.hidden);
    EXPECT_TRUE(dos().stat("DOCS")->attributes.directory);
    EXPECT_FALSE(dos().stat("DOCS")->attributes.archive);
}

TEST_F(ServicesTest, FilesByHandle) {
    // Mode::Write creates the file when it is missing.
    int handle = dos().open("NOTES.LOG", Mode::Write);
    dos().write(handle, "one\r\n");
    dos().close(handle);
    handle = dos().open("notes.log", Mode::Append);
    dos().write(handle, "two\r\n");
    // An append handle cannot be read. The refusal leaves it open, so it still has to be closed.
    EXPECT_EQ(failureOf([&] { dos().readByte(handle); }), 75);
    dos().close(handle);
    // Two writes of five bytes: line ends are stored as given, and both spellings of the name
    // reach one file.
    EXPECT_EQ(dos().stat("NOTES.LOG")->size, 10u);

    handle = dos().open("NOTES.LOG", Mode::Read);
    EXPECT_FALSE(dos().endOfFile(handle));
    EXPECT_EQ(dos().readByte(handle), 'o');
    // The byte read before has moved the position to 1, so these four bytes finish the first line.
    EXPECT_EQ(dos().read(handle, 4), "ne\r\n");
    // A refused write must not move the position: the next read starts exactly at the second line.
    EXPECT_EQ(failureOf([&] { dos().write(handle, "x"); }), 75);
    // Asking for more than is left returns the remaining five bytes without failing.
    EXPECT_EQ(dos().read(handle, 100), "two\r\n");
    EXPECT_TRUE(dos().endOfFile(handle));
    // At the end readByte answers -1, which no real byte can be.
    EXPECT_EQ(dos().readByte(handle), -1);
    dos().close(handle);
    // A closed handle is refused like a number that was never opened.
    EXPECT_EQ(failureOf([&] { dos().readByte(handle); }), 5);

    handle = dos().open("NOTES.LOG", Mode::Write);  // Write truncates
    dos().close(handle);
    EXPECT_EQ(dos().stat("NOTES.LOG")->size, 0u);
    handle = dos().open("NOTES.LOG", Mode::Read);
    EXPECT_TRUE(dos().endOfFile(handle));
    // closeAll ends handles that were not closed one by one, so the number is invalid afterwards.
    dos().closeAll();
    EXPECT_EQ(failureOf([&] { dos().endOfFile(handle); }), 5);
}

TEST_F(ServicesTest, ReadsFilesLargerThanOneChunk) {
    std::string content;
    // Keeps the low byte of index * 7. As 7 is odd, all 256 values come round every 256 bytes,
    // zero and 255 included: index 37 gives 259, stored as 3, and index 73 gives 511, stored as
    // 255.
    for (int index = 0; index < 200000; ++index) content.push_back(static_cast<char>(index * 7));
    tree.file("BIG.BIN", content);
    int handle = dos().open("BIG.BIN", Mode::Read);
    std::string back;
    // Relies on bytes coming back as 0 to 255, with a negative value kept for the end. If they
    // came back signed, the loop would stop at index 19, whose byte is 133, and the comparison
    // would fail.
    for (int byte = dos().readByte(handle); byte >= 0; byte = dos().readByte(handle))
        back.push_back(static_cast<char>(byte));
    dos().close(handle);
    EXPECT_EQ(back, content);
}

}  // namespace
}  // namespace quorvex::testing
