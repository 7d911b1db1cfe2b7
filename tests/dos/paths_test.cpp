/*
 * Checks how typed DOS paths become full upper-case paths, 8.3 short names and host paths, and
 * what each drive reports about itself. The tests arrange a temporary host tree, call the layer
 * through dos(), and compare its answer or the failure number that failureOf hands back. Files
 * under tree appear on C:, while other backs D: and, through its floppy directory, the removable
 * A:. The layer remembers a current drive and one current directory per drive, so the calls inside
 * a test build on each other and their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "dos/dos_fixture.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using dos::DriveC;
using dos::DriveZ;

// A separate Dos is built here because the shared one works on C: in the other tests. B: has no
// disk in the default configuration, yet it still reports a root as its current directory.
TEST_F(DosFixture, StartsOnTheSystemDriveAtEveryRoot) {
    dos::Dos fresh(dos::defaultDriveConfig(tree.root()), {"COMMAND.COM"});
    EXPECT_EQ(fresh.currentDrive(), DriveZ);
    for (int drive : {0, 1, DriveC, DriveZ}) EXPECT_EQ(fresh.currentDirectory(drive), "\\");
    // The default configuration is given one host root, which becomes C:, so there is nothing for
    // D: to show.
    EXPECT_FALSE(fresh.driveExists(DriveD));
    EXPECT_EQ(fresh.parse("X.TXT").text(), "Z:\\X.TXT");
}

TEST_F(DosFixture, ParsesAgainstCurrentDirectories) {
    tree.directory("docs/old");
    dos().changeDirectory("docs\\old");
    struct Case {
        const char* typed;
        const char* full;
    };
    // Relative texts are resolved against C:\DOCS\OLD: "..\X" drops OLD and gives C:\DOCS\X. A
    // bare "C:" means that drive's current directory, while "D:" gives its root because D: has not
    // been moved. Parsing works on text, so the names need not exist. It also upper-cases, takes
    // slashes as backslashes and drops a trailing dot.
    const Case cases[] = {
        {"A.TXT", "C:\\DOCS\\OLD\\A.TXT"},
        {"..\\X", "C:\\DOCS\\X"},
        {"..\\..\\..\\..\\X", "C:\\X"},  // ".." stops at the root
        {"\\", "C:\\"},
        {"\\a\\.\\b\\", "C:\\A\\B"},
        {"C:", "C:\\DOCS\\OLD"},
        {"c:new", "C:\\DOCS\\OLD\\NEW"},
        {"D:", "D:\\"},
        {"D:\\X\\..\\Y", "D:\\Y"},
        {"README.", "C:\\DOCS\\OLD\\README"},
        {"/unix/style", "C:\\UNIX\\STYLE"},
        {"", "C:\\DOCS\\OLD"},
    };
    for (const Case& c : cases) EXPECT_EQ(dos().parse(c.typed).text(), c.full) << c.typed;
    // A letter without a drive fails during parsing itself.
    EXPECT_EQ(failureOf([&] { dos().parse("Q:\\X"); }), 76);
}

TEST_F(DosFixture, ResolvesShortAndLongNames) {
    // The space is dropped and six characters are kept before the number, so "Reports 2024"
    // becomes REPORT~1. The file becomes QUARTE~1.TEX, its extension cut to three letters.
    // readme.txt already fits and is merely upper-cased.
    auto report = tree.file("Reports 2024/Quarterly summary.text", "q");
    tree.file("Reports 2024/readme.txt", "r");
    // A root lists no "." or "..", unlike the subdirectory below.
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"REPORT~1"}));
    EXPECT_EQ(names("C:\\REPORT~1"),
              (std::vector<std::string>{".", "..", "QUARTE~1.TEX", "README.TXT"}));
    // Short and long spellings, in either case and with a trailing dot, must all lead to the same
    // host file.
    for (const char* typed : {"REPORT~1\\QUARTE~1.TEX", "report~1\\quarte~1.tex",
                              "Reports 2024\\Quarterly summary.text",
                              "reports 2024\\QUARTERLY SUMMARY.TEXT", "REPORT~1.\\QUARTE~1.TEX."})
        EXPECT_EQ(dos().hostPath(typed), report) << typed;
    dos().changeDirectory("reports 2024");
    // The directory was entered by its long name but is remembered by its short one.
    EXPECT_EQ(dos().currentDirectory(DriveC), "\\REPORT~1");
    auto entry = dos().stat("readme.txt");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "README.TXT");
    EXPECT_EQ(entry->longName, "readme.txt");
    EXPECT_EQ(entry->size, 1u);
    // One level deep, the second ".." has nowhere to go and stays at the root without failing.
    dos().changeDirectory("..\\..");
    EXPECT_EQ(dos().currentDirectory(DriveC), "\\");
}

// Needs a host file system that tells case apart. An exact host name wins, then the short name
// decides: "Notes.Txt" equals neither host name, so it is looked up as NOTES.TXT and finds the
// upper-case twin. The other twin stays reachable as NOTES~1.TXT.
TEST_F(DosFixture, CaseTwinsEachKeepAName) {
    auto upper = tree.file("NOTES.TXT", "upper");
    auto lower = tree.file("notes.txt", "lower");
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"NOTES.TXT", "NOTES~1.TXT"}));
    EXPECT_EQ(dos().hostPath("notes.txt"), lower);  // the exact host name first
    EXPECT_EQ(dos().hostPath("NOTES.TXT"), upper);
    EXPECT_EQ(dos().hostPath("Notes.Txt"), upper);
    EXPECT_EQ(dos().hostPath("notes~1.txt"), lower);
}

TEST_F(DosFixture, TheCurrentDirectoryKeepsToDosLength) {
    // Seven levels of nine characters make 63; an eighth would make 72.
    std::string deep;
    for (char level = 'A'; level <= 'H'; ++level) deep += "/" + std::string(8, level);
    // The leading slash is cut off so that the path stays relative to the tree.
    tree.directory(deep.substr(1));
    std::string seven = "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG";
    dos().changeDirectory(seven);
    EXPECT_EQ(dos().currentDirectory(DriveC), seven);
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("HHHHHHHH"); }), 76);
    EXPECT_EQ(dos().currentDirectory(DriveC), seven);  // where it was
    // The deeper directory is still there for everything but becoming current.
    EXPECT_TRUE(dos().stat("HHHHHHHH")->attributes.directory);
    // An empty directory still lists "." and "..".
    EXPECT_TRUE(dos().listDirectory("HHHHHHHH").size() == 2u);
    dos().changeDirectory("..");
    // Six levels of nine characters are left.
    EXPECT_EQ(dos().currentDirectory(DriveC).size(), 54u);
}

TEST_F(DosFixture, OtherDrivesKeepTheirOwnCurrentDirectory) {
    std::filesystem::create_directories(other.root() / "work");
    // Changing directory on D: moves D: alone; the current drive remains C:.
    dos().changeDirectory("D:\\WORK");
    EXPECT_EQ(dos().currentDrive(), DriveC);
    EXPECT_EQ(dos().currentDirectory(DriveD), "\\WORK");
    // Without a backslash after the colon, the name is taken from D:'s own current directory.
    EXPECT_EQ(dos().parse("D:x").text(), "D:\\WORK\\X");
    dos().setCurrentDrive(DriveD);
    EXPECT_EQ(dos().parse("x").text(), "D:\\WORK\\X");
    EXPECT_EQ(failureOf([&] { dos().setCurrentDrive(7); }), 76);
}

TEST_F(DosFixture, NewNamesAreSeenAtOnce) {
    // Host file times tick coarsely: a name made right after a listing must still show.
    for (int index = 0; index < 20; ++index) {
        // The file is made directly on the host, so the layer has to notice it by itself. The root
        // has no dot entries, hence index + 1.
        tree.file("f" + std::to_string(index) + ".txt");
        EXPECT_EQ(dos().listDirectory("C:\\").size(), static_cast<std::size_t>(index) + 1);
    }
    std::filesystem::remove(tree.root() / "f3.txt");
    EXPECT_FALSE(dos().stat("F3.TXT"));
}

TEST_F(DosFixture, ChangesAfterNamesWereKeptAreSeen) {
    tree.file("old name.txt");
    tree.directory("sub");
    // Long enough for the directory's names to be kept rather than read on every call.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"OLDNAM~1.TXT", "SUB"}));
    EXPECT_TRUE(dos().stat("OLDNAM~1.TXT"));
    // Renamed on the host after the names were kept: the old short name must stop resolving and
    // the new one must work on the very next call.
    fs::rename(tree.root() / "old name.txt", tree.root() / "new name.txt");
    EXPECT_FALSE(dos().stat("OLDNAM~1.TXT"));
    EXPECT_EQ(dos().hostPath("NEWNAM~1.TXT"), tree.root() / "new name.txt");
    tree.file("another one");
    EXPECT_EQ(names("C:\\"), (std::vector<std::string>{"ANOTHE~1", "NEWNAM~1.TXT", "SUB"}));
}

TEST_F(DosFixture, RemovableDriveIsReadyWhenItsDirectoryAppears) {
    // A drive can exist without being ready: A: is configured, but its host directory is not there
    // yet. Until it appears, the calls below fail with 71, not with the 76 of an unknown drive.
    EXPECT_TRUE(dos().driveExists(0));
    EXPECT_FALSE(dos().driveReady(0));
    EXPECT_EQ(failureOf([&] { dos().listDirectory("A:\\"); }), 71);
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("A:\\"); }), 71);
    EXPECT_EQ(failureOf([&] { dos().diskSpace(0); }), 71);
    EXPECT_EQ(failureOf([&] { dos().stat("A:\\X"); }), 71);
    dos().setCurrentDrive(0);  // a drive with no disk may still be made current
    std::filesystem::create_directories(other.root() / "floppy");
    std::ofstream(other.root() / "floppy" / "disk.txt") << "x";
    // Readiness follows the host directory, so the same Dos object sees the disk without being set
    // up again.
    EXPECT_TRUE(dos().driveReady(0));
    EXPECT_EQ(names("A:\\"), (std::vector<std::string>{"DISK.TXT"}));
    EXPECT_EQ(dos().driveKind(0), dos::DriveMapping::Kind::Removable);
    dos::Dos noDisk(dos::defaultDriveConfig(tree.root()), {});
    EXPECT_EQ(failureOf([&] { noDisk.listDirectory("B:"); }), 71);
}

TEST_F(DosFixture, VolumesAndSpace) {
    EXPECT_EQ(dos().volumeLabel(DriveZ), "SYSTEM");
    EXPECT_EQ(dos().volumeSerial(DriveZ), 0u);
    EXPECT_EQ(dos().volumeLabel(DriveC), "");
    EXPECT_NE(dos().volumeSerial(DriveC), 0u);
    EXPECT_NE(dos().volumeSerial(DriveC), dos().volumeSerial(DriveD));
    // A second object over the same root must arrive at the same serial, so it cannot depend on
    // chance or on the object.
    dos::Dos again(dos::defaultDriveConfig(tree.root()), {});
    EXPECT_EQ(again.volumeSerial(DriveC), dos().volumeSerial(DriveC));  // stable across runs
    dos::DiskSpace space = dos().diskSpace(DriveC);
    EXPECT_GT(space.totalBytes, 0u);
    EXPECT_LE(space.freeBytes, space.totalBytes);
    EXPECT_GT(space.bytesPerCluster, 0u);
    EXPECT_EQ(failureOf([&] { dos().volumeLabel(9); }), 76);
}

TEST_F(DosFixture, SystemDriveHoldsTheProgramsReadOnly) {
    std::vector<dos::DirectoryEntry> entries = dos().listDirectory("Z:\\");
    // The three programs come sorted by name, which the indexes below rely on.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "COMMAND.COM");
    EXPECT_EQ(entries[1].name, "LIST.COM");
    EXPECT_EQ(entries[2].name, "PKZIP.EXE");
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.attributes.readOnly);
        EXPECT_FALSE(entry.attributes.hidden);
        EXPECT_FALSE(entry.attributes.system);
        EXPECT_FALSE(entry.attributes.directory);
        EXPECT_GT(entry.size, 0u);
        EXPECT_LT(entry.size, 100000u);
        EXPECT_EQ(entry.modified, entries[0].modified);
    }
    EXPECT_TRUE(dos().stat("z:\\pkzip.exe"));
    EXPECT_TRUE(dos().stat("Z:\\")->attributes.directory);
    EXPECT_FALSE(dos().stat("Z:\\NOPE.EXE"));
    // The system drive has no host directory behind it to identify.
    EXPECT_FALSE(dos().hostIdentity("Z:\\"));
    int handle = dos().open("Z:\\PKZIP.EXE", dos::Dos::OpenMode::Read);
    // A read returns fewer bytes than asked at the end of the file. The size comparison below
    // therefore holds only while the program is at most 1000 bytes long.
    std::string bytes = dos().read(handle, 1000);
    dos().close(handle);
    EXPECT_EQ(bytes.size(), entries[2].size);
    EXPECT_EQ(bytes.substr(0, 2), "MZ");
}

TEST_F(DosFixture, HostIdentityFollowsLinks) {
    tree.directory("real");
    std::filesystem::create_directory_symlink(tree.root() / "real", tree.root() / "alias");
    auto real = dos().hostIdentity("C:\\REAL");
    ASSERT_TRUE(real);
    EXPECT_EQ(dos().hostIdentity("C:\\ALIAS"), real);
    EXPECT_NE(dos().hostIdentity("C:\\"), real);
    // A path that leads nowhere gives an empty result instead of a failure.
    EXPECT_FALSE(dos().hostIdentity("C:\\MISSING\\X"));
}

}  // namespace
}  // namespace quorvex::testing
