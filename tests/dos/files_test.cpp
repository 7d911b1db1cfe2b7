// Open files: blocks, seeking, sizes, times, in-kernel copies, and closing on every path.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dos/dos_fixture.h"
#include "machine/dos/system/system_drive.h"
#include "support/temp_tree.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;
using dos::OpenMode;

// Bytes that show up misplaced data. The factor 31 alone would repeat every 256 bytes, so a block
// moved by 256 would look right; adding index / 997 shifts the sequence by one every 997 bytes.
// Index 1 gives 31, and index 997 gives 30907 + 1 = 30908, whose low byte is 188.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<char>(index * 31 + index / 997);
    return bytes;
}

// Descriptors open in this process, to tell a file left open.
int openDescriptors() {
    // The count includes the descriptor the iterator itself opens on the directory, so only a
    // difference between two counts means anything.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(DosFixture, FilesReadAndWriteInBlocksAndSeek) {
    dos::File file = dos().openFile("DATA.BIN", OpenMode::CreateNew);
    std::string bytes = pattern(300000);
    file.write(bytes);
    EXPECT_EQ(file.size(), bytes.size());
    EXPECT_EQ(file.position(), bytes.size());
    file.close();
    EXPECT_EQ(hostBytes(tree.root() / "DATA.BIN"), bytes);

    file = dos().openFile("data.bin", OpenMode::Read);
    std::string back = file.read(100000);
    // 200000 bytes are left after the first read, so asking for 1000000 returns just those.
    back += file.read(1000000);  // shorter only at the end
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(file.read(10), "");
    // The new position is returned, here 299995, so the read of 10 that follows gets only the last
    // 5 bytes.
    EXPECT_EQ(file.seek(-5, dos::SeekOrigin::End), bytes.size() - 5);
    EXPECT_EQ(file.read(10), bytes.substr(bytes.size() - 5));
    EXPECT_EQ(file.seek(7), 7u);
    EXPECT_EQ(file.read(3), bytes.substr(7, 3));
    EXPECT_EQ(failureOf([&] { file.write("x"); }), 75);  // opened to read
    file.close();
    EXPECT_EQ(failureOf([&] { file.read(1); }), 5);  // closed

    // Update keeps the old contents. Writing at 2 replaces bytes 2 and 3, and the cut to 6 leaves
    // bytes 4 and 5 as they were.
    file = dos().openFile("DATA.BIN", OpenMode::Update);
    file.seek(2);
    file.write("ZZ");
    file.truncate(6);
    file.sync();
    file.close();
    EXPECT_EQ(hostBytes(tree.root() / "DATA.BIN"), bytes.substr(0, 2) + "ZZ" + bytes.substr(4, 2));
}

TEST_F(DosFixture, OpenModesRefuseWhatTheyShould) {
    tree.file("OLD.TXT", "old");
    EXPECT_EQ(failureOf([&] { dos().openFile("OLD.TXT", OpenMode::CreateNew); }), 58);
    EXPECT_EQ(failureOf([&] { dos().openFile("GONE.TXT", OpenMode::Update); }), 53);
    EXPECT_EQ(failureOf([&] { dos().openFile("Z:\\PKZIP.EXE", OpenMode::Update); }), 75);
    EXPECT_EQ(failureOf([&] { dos().openFile("*.TXT", OpenMode::Read); }), 64);
    // The refused CreateNew must not have emptied the file on its way to failing.
    EXPECT_EQ(hostBytes(tree.root() / "OLD.TXT"), "old");
    dos::File stand = dos().openFile("Z:\\PKZIP.EXE", OpenMode::Read);
    EXPECT_EQ(stand.read(2), "MZ");
    EXPECT_EQ(stand.size(), dos().stat("Z:\\PKZIP.EXE")->size);
    EXPECT_EQ(failureOf([&] { stand.setModified(std::time_t{0}); }), 75);
}

TEST_F(DosFixture, FileTimesAreSetAndRead) {
    tree.file("A.TXT", "a");
    const std::timespec when{946684800, 123456789};  // 2000-01-01
    {
        // The inner block closes the file before it is looked up by name, so the check below also
        // shows that closing leaves the set time alone.
        dos::File file = dos().openFile("A.TXT", OpenMode::Update);
        file.setModified(when);
        EXPECT_EQ(file.modified().tv_sec, when.tv_sec);
        EXPECT_EQ(file.modified().tv_nsec, when.tv_nsec);
    }
    EXPECT_EQ(dos().stat("A.TXT")->modified, when.tv_sec);
    dos().setModified("A.TXT", {1000000000, 0});
    EXPECT_EQ(dos().stat("A.TXT")->modified, 1000000000);
    tree.directory("DOCS");
    dos().setModified("DOCS", {1000000000, 0});
    EXPECT_EQ(dos().stat("DOCS")->modified, 1000000000);
    EXPECT_EQ(failureOf([&] { dos().setModified("GONE.TXT", {0, 0}); }), 53);
    EXPECT_EQ(failureOf([&] { dos().setModified("Z:\\PKZIP.EXE", {0, 0}); }), 75);
}

TEST_F(DosFixture, CopiesInTheKernelOrByBlocks) {
    std::string bytes = pattern(5 * 1024 * 1024 + 17);
    tree.file("BIG.BIN", bytes);
    auto copy = [&](const char* to) {
        dos::File from = dos().openFile("BIG.BIN", OpenMode::Read);
        dos::File into = dos().openFile(to, OpenMode::CreateNew);
        // copyTo returns how much it moved, and 0 marks the end. With full pieces that is five of
        // 1 MiB, one of 17 bytes, then 0, but a piece may be shorter, so the loop relies on 0
        // alone.
        while (from.copyTo(into, 1024 * 1024) > 0) {
        }
        into.close();
    };
    copy("C:\\KERNEL.BIN");
    EXPECT_EQ(hostBytes(tree.root() / "KERNEL.BIN"), bytes);
    // A host without the in-kernel copy: the same bytes by blocks.
    host.failEvery(dos::HostCall::CopyRange, EXDEV);
    copy("D:\\BLOCKS.BIN");
    host.heal();
    EXPECT_EQ(hostBytes(other.root() / "BLOCKS.BIN"), bytes);
    // The system drive's files have no descriptor: blocks too.
    dos::File from = dos().openFile("Z:\\LIST.COM", OpenMode::Read);
    dos::File into = dos().openFile("LIST.COM", OpenMode::CreateNew);
    // Pieces of 4 bytes make even a small file take several rounds, so each must go on where the
    // last one stopped.
    while (from.copyTo(into, 4) > 0) {
    }
    into.close();
    EXPECT_EQ(hostBytes(tree.root() / "LIST.COM"), dos::SystemDrive::content("LIST.COM"));
}

TEST_F(DosFixture, ShortTransfersAndInterruptionsAreRetried) {
    std::string bytes = pattern(200000);
    // Both faults stay on through writing, reading and copying, so each has to carry on until its
    // whole request is done.
    host.shortTransfers(7);
    host.interruptEach(true);
    {
        dos::File file = dos().openFile("SLOW.BIN", OpenMode::Write);
        file.write(bytes);
    }
    dos::File file = dos().openFile("SLOW.BIN", OpenMode::Read);
    dos::File copy = dos().openFile("COPY.BIN", OpenMode::Write);
    // This read moves the position to 1000 and the copy starts from there, which is why COPY.BIN
    // is expected to hold only the remaining 199000 bytes.
    EXPECT_EQ(file.read(1000), bytes.substr(0, 1000));
    while (file.copyTo(copy, 64 * 1024) > 0) {
    }
    copy.close();
    host.heal();
    EXPECT_EQ(hostBytes(tree.root() / "SLOW.BIN"), bytes);
    EXPECT_EQ(hostBytes(tree.root() / "COPY.BIN"), bytes.substr(1000));
}

TEST_F(DosFixture, FilesAreClosedOnEveryPath) {
    tree.file("A.TXT", "abc");
    // Taken after the tree's file is made and before any Dos file is opened, as the baseline for
    // every later count.
    int before = openDescriptors();
    try {
        dos::File file = dos().openFile("A.TXT", OpenMode::Read);
        // Set only once the file is open, so the read is what throws and the descriptor has to be
        // released as the exception leaves the block.
        host.failEvery(dos::HostCall::Read, EIO);
        file.read(3);
        ADD_FAILURE() << "the read should have failed";
    } catch (const Failure& failure) {
        EXPECT_EQ(failureNumber(failure.code()), 57);
    }
    host.heal();
    EXPECT_EQ(openDescriptors(), before);
    // A failed close reports the failure once and the descriptor is gone all the same.
    dos::File file = dos().openFile("B.TXT", OpenMode::Write);
    file.write("b");
    host.failEvery(dos::HostCall::Close, EIO);
    EXPECT_EQ(failureOf([&] { file.close(); }), 25);
    host.heal();
    // The object already counts as closed, so a second close does nothing and does not report the
    // earlier failure again.
    EXPECT_NO_THROW(file.close());
    EXPECT_EQ(openDescriptors(), before);
    // Handles too: a failure while opening leaves nothing open.
    host.failEvery(dos::HostCall::Status, EIO);
    // Any failure number will do here; 0 would mean that the open succeeded. What matters is the
    // descriptor count below.
    EXPECT_NE(failureOf([&] { dos().open("A.TXT", OpenMode::Read); }), 0);
    host.heal();
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace quorvex::testing
