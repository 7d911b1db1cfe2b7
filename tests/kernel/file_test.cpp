// Files by handle and by name on a host directory and on a FAT image: what a program writes
// reaches the host file (or the image, as mtools and fsck.fat read it), and every failure is
// a DOS error code.
#include <filesystem>
#include <fstream>

#include "kernel/kernel_fixture.h"
#include "support/host_run.h"

namespace quorvex::testing {
namespace {

// Calls the handle services as a program would, through small helpers that load the registers, and
// then compares the host's files with what was written. open() and seek() expect success
// themselves, so tests of failures go through named() or dos() and look at the error code. A file
// is closed before the host's copy is read. ImageFileTest runs the same helpers on a FAT image as
// drive A:, which the host's own tools read afterwards.
class FileTest : public KernelTest {
  protected:
    void SetUp() override { start(); }
    std::uint16_t open(std::string_view name, std::uint8_t mode) {
        pc::Registers opened = named(static_cast<std::uint16_t>(0x3D00 | mode), name);
        EXPECT_EQ(errorOf(opened), 0) << name;
        return opened.ax();
    }
    std::uint32_t seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
        pc::Registers moved =
            dos(static_cast<std::uint16_t>(0x4200 | origin), [&](pc::Registers& r) {
                r.setBx(handle);
                // The signed offset is split into CX, high, and DX, low: -5 becomes FFFFh and
                // FFFBh. The new position comes back the same way in DX:AX.
                r.setCx(static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset) >> 16));
                r.setDx(static_cast<std::uint16_t>(offset));
            });
        EXPECT_EQ(errorOf(moved), 0);
        return (std::uint32_t{moved.dx()} << 16) | moved.ax();
    }
};

TEST_F(FileTest, CreateWriteSeekReadAndTruncateInPlace) {
    std::uint16_t handle = create("NOTES.TXT");
    EXPECT_EQ(handle, 5) << "after the five standard handles";
    EXPECT_EQ(write(handle, "hello, world").ax(), 12);
    EXPECT_EQ(seek(handle, 0, 7), 7u);
    EXPECT_EQ(read(handle, 100), "world");
    // Origin 2 counts from the end: 12 bytes less 5 is 7. The six bytes written there take the
    // position to 13, and -4 from the current position then gives 9, where the file is cut.
    EXPECT_EQ(seek(handle, 2, -5), 7u);
    write(handle, "there!");
    EXPECT_EQ(seek(handle, 1, -4), 9u);
    EXPECT_EQ(write(handle, "").ax(), 0) << "a write of nothing ends the file here";
    close(handle);
    EXPECT_EQ(hostBytes(tree.root() / "NOTES.TXT"), "hello, th");

    handle = open("notes.txt", 0);
    EXPECT_EQ(read(handle, 4), "hell");
    EXPECT_EQ(errorOf(write(handle, "x")), 5) << "opened to read";
    // CX:DX is FFFFFFF0h, -16 from the start of the file, a position that cannot exist.
    EXPECT_EQ(errorOf(dos(0x4200,
                          [&](pc::Registers& r) {
                              r.setBx(handle);
                              r.setCx(0xFFFF);
                              r.setDx(0xFFF0);
                          })),
              0x19)
        << "before the file's start";
    close(handle);
    // The handle was closed just above, so a second close finds it invalid.
    EXPECT_EQ(errorOf(dos(0x3E00, [&](pc::Registers& r) { r.setBx(handle); })), 6);
}

TEST_F(FileTest, FailuresAreDosErrorCodes) {
    tree.file("LOCKED.TXT", "x");
    // With the owner's read permission alone, the host file counts as read-only for DOS.
    std::filesystem::permissions(tree.root() / "LOCKED.TXT", std::filesystem::perms::owner_read);
    tree.directory("SUB");
    struct Case {
        const char* what;
        // The whole AX, since for 3Dh the low byte is the access mode: 3D01h opens to write, and
        // 3D07h has a mode that DOS does not know.
        std::uint16_t ax;
        const char* name;
        int error;
    } cases[] = {
        {"open of a missing file", 0x3D00, "NONE.TXT", 2},
        {"open in a missing directory", 0x3D00, "NOWHERE\\A.TXT", 3},
        {"open with a wildcard", 0x3D00, "*.TXT", 2},
        {"open of a read-only file to write", 0x3D01, "LOCKED.TXT", 5},
        {"an access code that is none", 0x3D07, "LOCKED.TXT", 0x0C},
        {"create-new of a name in use", 0x5B00, "LOCKED.TXT", 0x50},
        {"delete of a missing file", 0x4100, "NONE.TXT", 2},
        {"delete of a read-only file", 0x4100, "LOCKED.TXT", 5},
        {"delete of a directory", 0x4100, "SUB", 5},
        {"attributes of a missing file", 0x4300, "NONE.TXT", 2},
        {"a directory where none is", 0x3B00, "NOWHERE", 3},
        {"a drive that does not exist", 0x3D00, "Q:\\A.TXT", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(named(c.ax, c.name)), c.error) << c.what;
    // Handle 19 is the last place of the 20 in the table and not in use, while 300 has no place at
    // all; both are error 6.
    EXPECT_EQ(errorOf(dos(0x3F00, [](pc::Registers& r) { r.setBx(19); })), 6) << "a free handle";
    EXPECT_EQ(errorOf(dos(0x3F00, [](pc::Registers& r) { r.setBx(300); })), 6)
        << "beyond the table";
    EXPECT_EQ(errorOf(dos(0x4405, [](pc::Registers& r) { r.setBx(1); })), 1);
    // Must come right after the failed 4405h, because another failing call between them would
    // replace the error it tells.
    EXPECT_EQ(dos(0x5900).ax(), 1) << "59h tells the last error";
    EXPECT_EQ(hostBytes(tree.root() / "LOCKED.TXT"), "x");
}

TEST_F(FileTest, TooManyOpenHandlesIsErrorFourAndMakesNothing) {
    tree.file("A.TXT", "a");
    // Handles are given out from the lowest free one. With 0 to 4 taken, fifteen opens of the same
    // file fill the table of 20.
    for (int handle = 5; handle < 20; ++handle) EXPECT_EQ(open("A.TXT", 0), handle);
    EXPECT_EQ(errorOf(named(0x3D00, "A.TXT")), 4);
    // The full table must be noticed before the file is created, or an empty NEW.TXT would be left
    // on the host.
    EXPECT_EQ(errorOf(named(0x3C00, "NEW.TXT")), 4);
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "NEW.TXT"));
}

TEST_F(FileTest, MoreHandlesInABlockOfTheProgramsAndTemporaryFiles) {
    // The larger handle table needs memory outside the program's block, so the program first
    // shrinks to 1000h paragraphs.
    ASSERT_EQ(errorOf(dos(0x4A00,
                          [&](pc::Registers& r) {
                              r.es = psp;
                              r.setBx(0x1000);
                          })),
              0);
    tree.file("A.TXT", "a");
    ASSERT_EQ(errorOf(dos(0x6700, [](pc::Registers& r) { r.setBx(40); })), 0);
    for (int handle = 5; handle < 40; ++handle) ASSERT_EQ(open("A.TXT", 0), handle);
    EXPECT_EQ(read(39, 5), "a");
    EXPECT_EQ(errorOf(named(0x3D00, "A.TXT")), 4);

    tree.directory("TMP");
    std::uint16_t path = put("C:\\TMP\\", Scratch, true);
    // All 40 handles are in use, and the temporary file needs one.
    close(39);
    // 5Ah invents a name and appends it to the path in the program's memory, so the buffer needs
    // room behind the closing backslash.
    pc::Registers made = dos(0x5A00, [&](pc::Registers& r) {
        r.setDx(path);
        r.setCx(0);
    });
    ASSERT_EQ(errorOf(made), 0);
    std::string name = memory().readString(psp, path);
    // The 7 characters of the path and 8 invented ones make 15; substr(7) below leaves the bare
    // file name.
    ASSERT_EQ(name.size(), 15u) << name;
    write(made.ax(), "temporary");
    close(made.ax());
    EXPECT_EQ(hostBytes(tree.root() / "TMP" / name.substr(7)), "temporary");
}

TEST_F(FileTest, DuplicatesShareThePositionAndForcedDuplicateRedirects) {
    std::uint16_t handle = create("OUT.TXT");
    pc::Registers copy = dos(0x4500, [&](pc::Registers& r) { r.setBx(handle); });
    ASSERT_EQ(errorOf(copy), 0);
    // Both handles move one position. Were they apart, "two " would be written over "one ".
    write(handle, "one ");
    write(copy.ax(), "two ");
    // Standard output into the file, as a program redirects its own output.
    ASSERT_EQ(errorOf(dos(0x4600,
                          [&](pc::Registers& r) {
                              r.setBx(handle);
                              r.setCx(1);
                          })),
              0);
    std::uint16_t text = put("three$");
    dos(0x0900, [&](pc::Registers& r) { r.setDx(text); });  // 09h is the console's, not handle 1
    write(1, "four");
    close(handle);
    close(copy.ax());
    close(1);
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "one two four");
    EXPECT_TRUE(shows("three"));
}

TEST_F(FileTest, AttributesTimesRenameAndDelete) {
    tree.file("A.TXT", "a");
    EXPECT_EQ(named(0x4300, "A.TXT").cx() & 0x01, 0);
    EXPECT_EQ(errorOf(named(0x4301, "A.TXT", 0x01)), 0);
    EXPECT_EQ(named(0x4300, "A.TXT").cx() & 0x01, 1);
    EXPECT_EQ(errorOf(named(0x3D01, "A.TXT")), 5);
    EXPECT_EQ(errorOf(named(0x4301, "A.TXT", 0x00)), 0);

    std::uint16_t handle = open("A.TXT", 2);
    // The time is packed as hours, minutes and half seconds, so 10 stands for 20 seconds; the date
    // counts its years from 1980, so 1999 is stored as 19.
    pc::Registers stamped = dos(0x5701, [&](pc::Registers& r) {
        r.setBx(handle);
        r.setCx((13 << 11) | (30 << 5) | 10);            // 13:30:20
        r.setDx(((1999 - 1980) << 9) | (12 << 5) | 31);  // 1999-12-31
    });
    ASSERT_EQ(errorOf(stamped), 0);
    close(handle);
    // Opening the file anew shows that the stamp was stored with the file and not just kept with
    // the old handle.
    handle = open("A.TXT", 0);
    pc::Registers told = dos(0x5700, [&](pc::Registers& r) { r.setBx(handle); });
    EXPECT_EQ(told.cx(), (13 << 11) | (30 << 5) | 10);
    EXPECT_EQ(told.dx(), ((1999 - 1980) << 9) | (12 << 5) | 31);
    close(handle);

    tree.file("B.TXT", "b");
    // The new name gets a place of its own, so that writing the old one does not overwrite it.
    std::uint16_t to = put("B.TXT", Scratch + 0x100);
    std::uint16_t from = put("A.TXT");
    auto rename = [&] {
        return dos(0x5600, [&](pc::Registers& r) {
            r.setDx(from);
            r.es = psp;
            r.setDi(to);
        });
    };
    EXPECT_EQ(errorOf(rename()), 5) << "a name in use";
    // The lambda passes only offsets, so changing the text at the same place gives the second
    // rename another target.
    put("C.TXT", to);
    EXPECT_EQ(errorOf(rename()), 0);
    EXPECT_EQ(hostBytes(tree.root() / "C.TXT"), "a");
    EXPECT_EQ(errorOf(named(0x4100, "C.TXT")), 0);
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "C.TXT"));
}

TEST_F(FileTest, ExtendedOpenTellsWhatItDid) {
    // The low digit of the action says what to do with a file that exists, 1 to open and 2 to
    // replace, and the high digit 1 creates a missing one; a 0 in either place refuses. CX then
    // tells what happened: 1 opened, 2 created, 3 replaced.
    auto extended = [&](std::uint16_t action, std::string_view name) {
        std::uint16_t at = put(name);
        return dos(0x6C00, [&](pc::Registers& r) {
            r.setBx(2);
            r.setCx(0);
            r.setDx(action);
            r.setSi(at);
        });
    };
    pc::Registers made = extended(0x10, "X.TXT");
    ASSERT_EQ(errorOf(made), 0);
    EXPECT_EQ(made.cx(), 2);
    write(made.ax(), "data");
    close(made.ax());
    EXPECT_EQ(errorOf(extended(0x10, "X.TXT")), 0x50);
    pc::Registers opened = extended(0x01, "X.TXT");
    ASSERT_EQ(errorOf(opened), 0);
    EXPECT_EQ(opened.cx(), 1);
    close(opened.ax());
    pc::Registers replaced = extended(0x02, "X.TXT");
    EXPECT_EQ(replaced.cx(), 3);
    close(replaced.ax());
    EXPECT_EQ(hostBytes(tree.root() / "X.TXT"), "");
    // Action 01h has no part for a missing file, so the call fails with 2 and creates nothing.
    EXPECT_EQ(errorOf(extended(0x01, "Y.TXT")), 2);
}

TEST_F(FileTest, DevicesByNameAndTheStandardHandles) {
    // NUL takes every byte written, as the count of 4 shows, and gives the end of the file on a
    // read.
    std::uint16_t nul = open("NUL", 2);
    EXPECT_EQ(write(nul, "gone").ax(), 4);
    EXPECT_EQ(read(nul, 10), "");
    EXPECT_EQ(dos(0x4400, [&](pc::Registers& r) { r.setBx(nul); }).dx() & 0x80, 0x80);
    // A device name counts in front of an extension and behind a directory, even SUB, which does
    // not exist here.
    std::uint16_t console = open("C:\\SUB\\con.txt", 1);
    write(console, "on screen");
    EXPECT_TRUE(shows("on screen"));
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "con.txt"));

    // Bit 7 marks a device, and bits 0 and 1 mark it as the console's input and output.
    EXPECT_EQ(dos(0x4400, [](pc::Registers& r) { r.setBx(1); }).dx(), 0x80D3);
    // Declared before the redirection, which is given its address, so that it is destroyed after
    // it.
    KeptOutput kept;
    dos::Process::Redirection redirection(*machine, &kept, nullptr);
    write(1, "to the file");
    // Only handle 1 is redirected; standard error still goes to the screen.
    write(2, "error on screen");
    EXPECT_EQ(kept.text_, "to the file");
    EXPECT_TRUE(shows("error on screen"));
    EXPECT_EQ(dos(0x4400, [](pc::Registers& r) { r.setBx(1); }).dx() & 0x80, 0)
        << "redirected, standard output is a file";
    std::uint16_t file = create("F.TXT");
    // The low bits hold the drive, 2 for C:, bit 6 says not yet written to, and bit 7 is clear for
    // a file.
    EXPECT_EQ(dos(0x4400, [&](pc::Registers& r) { r.setBx(file); }).dx(), 0x0042)
        << "C:, not written";
}

// A FAT image as drive A:, written by the program and checked by the host's own tools.
class ImageFileTest : public FileTest {
  protected:
    // Only drive A: differs from the default table, so C: is still the host directory.
    dos::DriveConfig driveConfig() override {
        dos::DriveConfig config = dos::defaultDriveConfig(tree.root());
        config[dos::DriveA] =
            dos::DriveMapping{dos::DriveMapping::Kind::Removable, tree.root() / "disk.img",
                              dos::DriveMapping::Disk::Image};
        return config;
    }
    void SetUp() override {
        // Set in the test's own environment, which the mtools commands started from it inherit.
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        HostRun made = hostRun(tree.root(), "mformat -C -f 1440 -i disk.img ::");
        ASSERT_EQ(made.status, 0) << made.output;
        // The image has to be formatted before the machine is made on a drive table that names it,
        // and the machine made before the program starts.
        makeMachine();
        FileTest::SetUp();
    }
};

TEST_F(ImageFileTest, ProgramWritesFilesAndDirectoriesOnTheImage) {
    ASSERT_EQ(errorOf(named(0x3900, "A:\\DATA")), 0);
    ASSERT_EQ(errorOf(named(0x3B00, "A:\\DATA")), 0);
    // 3Bh changed the directory of A: but not the current drive; without this call LOG.TXT would
    // be created on C:.
    dos(0x0E00, [](pc::Registers& r) { r.setDl(0); });
    EXPECT_EQ(dos(0x1900).al(), 0);
    std::uint16_t handle = create("LOG.TXT");
    std::string line(100, 'x');
    // 80 lines of 102 bytes are 8160 bytes, far more than one 512-byte sector, so the file needs a
    // chain of clusters in the FAT.
    for (int count = 0; count < 80; ++count) write(handle, line + "\r\n");
    close(handle);
    std::uint16_t path = Scratch + 0x300;
    ASSERT_EQ(errorOf(dos(0x4700,
                          [&](pc::Registers& r) {
                              r.setDl(0);
                              r.setSi(path);
                          })),
              0);
    // 47h gives the path without the drive and the leading backslash.
    EXPECT_EQ(memory().readString(psp, path), "DATA");
    // The host's tools read the image file itself, so the written sectors must have reached it
    // first.
    machine->dos().flush();

    HostRun check = hostRun(tree.root(), "fsck.fat -n disk.img");
    EXPECT_EQ(check.status, 0) << check.output;
    HostRun typed = hostRun(tree.root(), "mtype -i disk.img ::/DATA/LOG.TXT");
    EXPECT_EQ(typed.output.size(), 80u * 102u);
    EXPECT_EQ(errorOf(named(0x3A00, "A:\\DATA")), 0x10) << "the current directory stays";
}

}  // namespace
}  // namespace quorvex::testing
