// What this DOS writes on an image, mtools reads and dosfstools finds sound, after every kind
// of change; a full disk keeps the old file and gives back what a failed write took.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fat/image_fixture.h"
#include "machine/dos/file.h"
#include "support/failure_of.h"

namespace quorvex::testing {
namespace {

class ImageWriteTest : public ImageFixture {
  protected:
    void writeFile(const std::string& path, const std::string& bytes) {
        dos::File file = dos().openFile(path, dos::OpenMode::Write);
        file.write(bytes);
        file.close();
    }
    void writePending(const std::string& path, const std::string& bytes,
                      dos::ExistingFile existing = dos::ExistingFile::Refuse) {
        std::unique_ptr<dos::PendingFile> pending = dos().openPendingFile(path, existing);
        pending->file().write(bytes);
        pending->commit();
    }
    // The image is sound and mtools sees what this DOS sees, bytes included.
    void expectAgreement(const std::set<std::string>& expected) {
        EXPECT_TRUE(checkerFindsNothing());
        EXPECT_EQ(mtoolsTree(), expected);
        EXPECT_EQ(dosTree(), expected);
    }
};

TEST_F(ImageWriteTest, EveryChangeLeavesASoundImageMtoolsReads) {
    blankImage("-f 1440 -v WRITES");
    std::string big = patterned(200000, 3), other = patterned(1500, 4);

    writeFile("A:\\PLAIN.TXT", "plain");
    writeFile("A:\\lower.txt", "lower");
    writePending("A:\\A Long Name With Spaces.document", big);
    dos().makeDirectory("A:\\SUB");
    dos().makeDirectory("A:\\SUB\\Deeper Directory");
    writePending("A:\\SUB\\inner.bin", other);
    dos().replaceFile("A:\\SUB\\Deeper Directory\\notes.txt", "first");
    expectAgreement({"::/PLAIN.TXT", "::/lower.txt", "::/A Long Name With Spaces.document",
                     "::/SUB/", "::/SUB/Deeper Directory/", "::/SUB/inner.bin",
                     "::/SUB/Deeper Directory/notes.txt"});
    EXPECT_EQ(mtoolsBytes("/A Long Name With Spaces.document"), big);
    EXPECT_EQ(mtoolsBytes("/SUB/inner.bin"), other);

    // Replacing keeps the name; renames in place, to a longer name, across directories, of a
    // directory; a name of another case only.
    dos().replaceFile("A:\\SUB\\DEEPER~1\\NOTES.TXT", "second, longer than the first");
    dos().rename("A:\\PLAIN.TXT", "A:\\PLAIN2.TXT");
    dos().rename("A:\\lower.txt", "A:\\now a much longer name than before.txt");
    dos().rename("A:\\SUB\\INNER.BIN", "A:\\MOVED.BIN");
    dos().rename("A:\\SUB\\Deeper Directory", "A:\\Top Level");
    dos().rename("A:\\PLAIN2.TXT", "A:\\plain2.txt");
    expectAgreement({"::/plain2.txt", "::/now a much longer name than before.txt",
                     "::/A Long Name With Spaces.document", "::/SUB/", "::/Top Level/",
                     "::/MOVED.BIN", "::/Top Level/notes.txt"});
    EXPECT_EQ(mtoolsBytes("/Top Level/notes.txt"), "second, longer than the first");
    EXPECT_EQ(mtoolsBytes("/MOVED.BIN"), other);
    // The directory moved knows its new parent.
    EXPECT_EQ(mtools("mdir -b", "::/Top\\ Level/..").status, 0);

    // A replacing rename, attributes, times, deletions and a removed directory.
    dos().rename("A:\\MOVED.BIN", "A:\\plain2.txt", dos::ExistingName::Replace);
    dos::AttributeChange hide;
    hide.readOnly = true;
    hide.hidden = true;
    dos().setAttributes("A:\\plain2.txt", hide);
    dos().setModified("A:\\Top Level\\notes.txt", {946684800, 0});  // 2000-01-01 UTC
    dos().deleteFiles("A:\\A Long Name With Spaces.document");
    dos().deleteFiles("A:\\now*.*");
    dos().removeDirectory("A:\\SUB");
    expectAgreement({"::/plain2.txt", "::/Top Level/", "::/Top Level/notes.txt"});
    EXPECT_EQ(mtoolsBytes("/plain2.txt"), other);
    EXPECT_NE(mtools("mattrib", "::/plain2.txt").output.find("R"), std::string::npos);
    auto plain = dos().stat("A:\\PLAIN2.TXT");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->attributes.readOnly && plain->attributes.hidden);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("A:\\PLAIN2.TXT"); }), 53);  // hidden
    dos::AttributeChange show;
    show.hidden = false;
    dos().setAttributes("A:\\plain2.txt", show);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("A:\\PLAIN2.TXT"); }), 75);  // read-only
    std::time_t stamped = dos().stat("A:\\TOPLEV~1\\NOTES.TXT")->modified;
    EXPECT_LE(std::abs(stamped - 946684800), 24 * 3600);

    // Everything given back: the disk is as free as a blank one but for what is left.
    dos().removeTree("A:\\Top Level", dos::TreeTop::Removed, [] {});
    dos().setReadOnly("A:\\plain2.txt", false);
    dos().deleteFiles("A:\\*.*");
    expectAgreement({});
    EXPECT_EQ(dos().diskSpace(dos::DriveA).freeBytes, 2847u * 512);
}

// Names typed at the machine are code page 437; on the disk a long name is UTF-16 of them,
// and a short name mtools wrote in the code page shows and is found in it.
TEST_F(ImageWriteTest, NamesBeyondAsciiAsTypedInTheCodePage) {
    setenv("LC_ALL", "C.UTF-8", 1);  // mtools names its files in the locale's characters
    blankImage();
    dos().makeDirectory(
        "A:\\\x9A"
        "ber");  // Über
    writePending(
        "A:\\\x9A"
        "ber\\Fotos M\x84rz.txt",
        "fotos");  // Fotos März.txt
    expectAgreement(
        {"::/\xC3\x9C"
         "ber/",
         "::/\xC3\x9C"
         "ber/Fotos M\xC3\xA4rz.txt"});
    EXPECT_EQ(mtoolsBytes("/\xC3\x9C"
                          "ber/Fotos M\xC3\xA4rz.txt"),
              "fotos");

    setenv("MTOOLS_NO_VFAT", "1", 1);
    putFile("/M\xC3\x84RZ.TXT", "short");  // MÄRZ.TXT, a short name alone
    unsetenv("MTOOLS_NO_VFAT");
    run("DIR /W A:\\");
    EXPECT_TRUE(shows("M\x8ERZ.TXT")) << screen();
    run("TYPE A:\\M\x8ERZ.TXT");
    EXPECT_EQ(trimmedRow(machine->video(), 1), "short") << screen();
    // A new name's short name holds the code page's capitals, as mtools reads them.
    run("COPY A:\\M\x8ERZ.TXT A:\\caf\x82.txt");
    EXPECT_NE(hostBytes(image).find("CAF\x90    TXT"), std::string::npos);
    EXPECT_NE(mtools("mdir").output.find("CAF\xC3\x89 "), std::string::npos)
        << mtools("mdir").output;
    EXPECT_EQ(mtoolsBytes("/caf\xC3\xA9.txt"), "short");
    EXPECT_TRUE(checkerFindsNothing());
}

// What another program writes on the image between two commands is seen by the next one,
// which never writes what it had read before over it.
TEST_F(ImageWriteTest, AChangeAnotherProgramMadeBetweenCommandsIsKept) {
    blankImage();
    tree.file("c/MINE.TXT", "mine");
    run("COPY C:\\MINE.TXT A:\\");
    // The other program's write gets host times of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    putFile("/THEIRS.TXT", "theirs");
    run("COPY C:\\MINE.TXT A:\\AGAIN.TXT");
    EXPECT_EQ(mtoolsTree(),
              (std::set<std::string>{"::/AGAIN.TXT", "::/MINE.TXT", "::/THEIRS.TXT"}));
    EXPECT_EQ(mtoolsBytes("/THEIRS.TXT"), "theirs");
    EXPECT_TRUE(checkerFindsNothing());
}

TEST_F(ImageWriteTest, AFullDiskKeepsTheOldFileAndGivesBackWhatTheWriteTook) {
    blankImage("-f 360");
    std::string old = patterned(100000, 5);
    writeFile("A:\\KEEP.DAT", old);
    std::uint64_t free = dos().diskSpace(dos::DriveA).freeBytes;
    std::string tooBig = patterned(free + old.size() + 1, 6);

    EXPECT_EQ(failureOf([&] { dos().replaceFile("A:\\KEEP.DAT", tooBig); }), 25);
    EXPECT_EQ(mtoolsBytes("/KEEP.DAT"), old);
    EXPECT_EQ(dos().diskSpace(dos::DriveA).freeBytes, free);

    EXPECT_EQ(failureOf([&] {
                  std::unique_ptr<dos::PendingFile> pending =
                      dos().openPendingFile("A:\\KEEP.DAT", dos::ExistingFile::Replace);
                  pending->file().write(tooBig.substr(0, free));
                  pending->file().write(tooBig.substr(free));
              }),
              25);
    EXPECT_EQ(dos().diskSpace(dos::DriveA).freeBytes, free);
    expectAgreement({"::/KEEP.DAT"});
}

TEST_F(ImageWriteTest, NamesMadeInAHeldDirectoryReachTheImageWhenItIsLetGo) {
    blankImage();
    putDirectory("/SUB");
    auto copyInto = [&](dos::HeldDirectory& held, int count) {
        for (int index = 0; index < count; ++index) {
            std::unique_ptr<dos::PendingFile> pending = held.openPendingFile(
                "F" + std::to_string(index) + ".DAT", dos::ExistingFile::Refuse);
            pending->file().write(patterned(3000, static_cast<unsigned>(index)));
            pending->commit();
        }
    };
    for (const std::string directory : {"A:\\", "A:\\SUB\\"}) {
        SCOPED_TRACE(directory);
        blankImage();
        putDirectory("/SUB");
        std::set<std::string> before = mtoolsTree();
        {
            std::unique_ptr<dos::HeldDirectory> held = dos().holdDirectory(directory);
            copyInto(*held, 3);
            // Seen here at once; the disk holds only their bytes, so a kill now leaves it sound.
            EXPECT_TRUE(dos().stat(directory + "F2.DAT"));
            EXPECT_TRUE(checkerFindsNothing());
        }
        std::set<std::string> after = before;
        std::string path = directory == "A:\\" ? "::/" : "::/SUB/";
        for (const char* name : {"F0.DAT", "F1.DAT", "F2.DAT"}) after.insert(path + name);
        expectAgreement(after);
        EXPECT_EQ(mtoolsBytes(path.substr(2) + "F1.DAT"), patterned(3000, 1));
    }

    // A write that fails once the directory is let go is told by the next flush, and the
    // image stays sound.
    blankImage();
    {
        std::unique_ptr<dos::HeldDirectory> held = dos().holdDirectory("A:\\");
        copyInto(*held, 2);
        host.failEvery(dos::HostCall::Write, EIO);
    }
    EXPECT_NE(failureOf([&] { dos().flush(); }), 0);
    host.heal();
    EXPECT_TRUE(checkerFindsNothing());
    EXPECT_EQ(failureOf([&] { dos().flush(); }), 0);
}

TEST_F(ImageWriteTest, PendingFilesTakeTheirNameOnlyWhenCommitted) {
    blankImage("-f 720");
    writeFile("A:\\OLD.TXT", "old");
    dos::AttributeChange hidden;
    hidden.hidden = true;
    dos().setAttributes("A:\\OLD.TXT", hidden);
    std::uint64_t free = dos().diskSpace(dos::DriveA).freeBytes;
    {
        // Dropped without a commit: nothing of it is left.
        std::unique_ptr<dos::PendingFile> dropped =
            dos().openPendingFile("A:\\OLD.TXT", dos::ExistingFile::Replace);
        dropped->file().write(patterned(9000, 9));
        EXPECT_EQ(mtoolsBytes("/OLD.TXT"), "old");
    }
    EXPECT_EQ(dos().diskSpace(dos::DriveA).freeBytes, free);
    EXPECT_EQ(failureOf([&] { dos().openPendingFile("A:\\OLD.TXT", dos::ExistingFile::Refuse); }),
              58);
    // A rewrite keeps the file itself: still hidden. A replace puts a new file in its place.
    writePending("A:\\OLD.TXT", "rewritten", dos::ExistingFile::Rewrite);
    EXPECT_TRUE(dos().stat("A:\\OLD.TXT")->attributes.hidden);
    writePending("A:\\OLD.TXT", "replaced", dos::ExistingFile::Replace);
    EXPECT_FALSE(dos().stat("A:\\OLD.TXT")->attributes.hidden);
    // A name another file took meanwhile is refused at the commit.
    std::unique_ptr<dos::PendingFile> late =
        dos().openPendingFile("A:\\NEW.TXT", dos::ExistingFile::Refuse);
    late->file().write("late");
    writeFile("A:\\NEW.TXT", "first");
    EXPECT_EQ(failureOf([&] { late->commit(); }), 58);
    late.reset();
    EXPECT_EQ(mtoolsBytes("/NEW.TXT"), "first");
    expectAgreement({"::/OLD.TXT", "::/NEW.TXT"});
    EXPECT_EQ(mtoolsBytes("/OLD.TXT"), "replaced");
}

TEST_F(ImageWriteTest, DirectoriesGrowUntilTheRootIsFull) {
    blankImage("-f 1440");  // 512-byte clusters: sixteen entries each
    dos().makeDirectory("A:\\MANY");
    std::set<std::string> expected{"::/MANY/"};
    for (int index = 0; index < 40; ++index) {
        std::string name = "file number " + std::to_string(index) + ".txt";
        writeFile("A:\\MANY\\" + name, name);
        expected.insert("::/MANY/" + name);
    }
    expectAgreement(expected);
    // 224 root entries, one taken by MANY.
    for (int index = 0; index < 223; ++index) writeFile("A:\\R" + std::to_string(index), "");
    EXPECT_EQ(failureOf([&] { writeFile("A:\\ONE.MOR", ""); }), 75);
    EXPECT_TRUE(checkerFindsNothing());
}

TEST_F(ImageWriteTest, AFileDeletedWhileOpenIsReadToTheEndAndFreedWhenClosed) {
    blankImage("-f 720");
    std::string bytes = patterned(30000, 8);
    writeFile("A:\\OPEN.DAT", bytes);
    std::uint64_t before = dos().diskSpace(dos::DriveA).freeBytes;
    {
        dos::File reading = dos().openFile("A:\\OPEN.DAT", dos::OpenMode::Read);
        dos().deleteFiles("A:\\OPEN.DAT");
        EXPECT_FALSE(reading.named());
        EXPECT_EQ(reading.read(bytes.size() + 10), bytes);
        EXPECT_EQ(dos().diskSpace(dos::DriveA).freeBytes, before);
    }
    EXPECT_EQ(dos().diskSpace(dos::DriveA).freeBytes, before + 30 * 1024);
    expectAgreement({});
}

TEST_F(ImageWriteTest, ImageThatMayOnlyBeReadIsWriteProtected) {
    blankImage("-f 1440");
    putFile("/ONE.TXT", "1");
    // The host refuses to open it for writing, as it does a file without write permission.
    host.failCallOf(dos::HostCall::Open, 0, EACCES);
    EXPECT_EQ(dosTree(), (std::set<std::string>{"::/ONE.TXT"}));
    EXPECT_EQ(failureOf([&] { writeFile("A:\\TWO.TXT", "2"); }), 70);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("A:\\ONE.TXT"); }), 70);
    EXPECT_EQ(failureOf([&] { dos().makeDirectory("A:\\D"); }), 70);
}

}  // namespace
}  // namespace quorvex::testing
