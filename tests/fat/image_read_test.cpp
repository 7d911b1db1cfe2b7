// What mtools writes on an image, this DOS reads: names short and long, attributes, bytes,
// label, serial and free space, on every kind of image it takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "fat/image_fixture.h"
#include "machine/dos/file.h"
#include "support/failure_of.h"

namespace quorvex::testing {
namespace {

// Puts files on images with mtools and asks the machine's DOS for the same names, attributes,
// bytes and totals. mtools is also the reference for the tree, the serial and the free space, the
// last two picked out of the text mdir prints. One test goes through six disk layouts, making the
// image anew for each, and the last starts with no image and then changes disks. readAll reads at
// most 16 MiB in one call, far more than the files here hold.
std::string readAll(dos::Dos& dos, const std::string& path) {
    dos::File file = dos.openFile(path, dos::OpenMode::Read);
    return file.read(1 << 24);
}

class ImageReadTest : public ImageFixture {
  protected:
    std::string mtoolsSerial() {
        std::smatch found;
        // Kept in a variable because the match points into this string and must not outlive it.
        // With no match the result is empty, which no formatted serial equals.
        std::string listing = mtools("mdir").output;
        if (!std::regex_search(listing, found,
                               std::regex("Serial Number is ([0-9A-F]{4}-[0-9A-F]{4})")))
            return "";
        return found[1];
    }

    std::uint64_t mtoolsFreeBytes() {
        std::smatch found;
        std::string listing = mtools("mdir").output;
        // mdir groups digits with blanks, so "1 457 664" is caught whole and becomes 1457664 once
        // they are taken out.
        if (!std::regex_search(listing, found, std::regex("([0-9 ]+) bytes free"))) return 0;
        std::string digits = found[1];
        digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
        return std::stoull(digits);
    }
};

TEST_F(ImageReadTest, ReadsNamesAttributesAndBytesMtoolsWrote) {
    blankImage("-f 1440 -v TESTDISK");
    // Takes 137 clusters of 512 bytes, so reading it back has to follow a long cluster chain.
    std::string big = patterned(70000, 1);
    putFile("/README.TXT", "read me\r\n");
    putFile("/a long name.text", "long");
    putFile("/lower.txt", "small letters");
    putDirectory("/SUB");
    putFile("/SUB/inner.dat", big);
    putFile("/hidden.sys", "h");
    ASSERT_EQ(mtools("mattrib +h +s", "::/hidden.sys").status, 0);
    ASSERT_EQ(mtools("mattrib +r", "::/README.TXT").status, 0);

    EXPECT_EQ(dosTree(), mtoolsTree());
    std::vector<std::string> names;
    for (const dos::DirectoryEntry& entry : dos().listDirectory("A:\\"))
        names.push_back(entry.name);
    // Short names in alphabetical order, though README.TXT was written first. "a long name.text"
    // loses its blanks, keeps six letters before "~1" and three of its extension. The hidden file
    // is listed too.
    EXPECT_EQ(names, (std::vector<std::string>{"ALONGN~1.TEX", "HIDDEN.SYS", "LOWER.TXT",
                                               "README.TXT", "SUB"}));
    // A long name and its short name lead to the same file, in any case.
    EXPECT_EQ(readAll(dos(), "A:\\a long name.text"), "long");
    EXPECT_EQ(readAll(dos(), "a:\\alongn~1.tex"), "long");
    EXPECT_EQ(readAll(dos(), "A:\\SUB\\INNER.DAT"), big);

    auto readme = dos().stat("A:\\README.TXT");
    ASSERT_TRUE(readme);
    EXPECT_TRUE(readme->attributes.readOnly);
    EXPECT_TRUE(readme->attributes.archive);
    // Seven characters and the two of the line end.
    EXPECT_EQ(readme->size, 9u);
    auto hidden = dos().stat("A:\\HIDDEN.SYS");
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->attributes.hidden && hidden->attributes.system);
    EXPECT_EQ(dos().stat("A:\\LOWER.TXT")->longName, "lower.txt");
    EXPECT_TRUE(dos().stat("A:\\SUB")->attributes.directory);
    std::vector<std::string> sub;
    for (const dos::DirectoryEntry& entry : dos().listDirectory("A:\\SUB"))
        sub.push_back(entry.name);
    EXPECT_EQ(sub, (std::vector<std::string>{".", "..", "INNER.DAT"}));

    EXPECT_EQ(dos().volumeLabel(dos::DriveA), "TESTDISK");
    char serial[16];
    // High half, dash, low half, in capitals as mdir prints them: 0x1234ABCD gives "1234-ABCD".
    std::snprintf(serial, sizeof serial, "%04X-%04X", dos().volumeSerial(dos::DriveA) >> 16,
                  dos().volumeSerial(dos::DriveA) & 0xFFFF);
    EXPECT_EQ(serial, mtoolsSerial());
    dos::DiskSpace space = dos().diskSpace(dos::DriveA);
    EXPECT_EQ(space.freeBytes, mtoolsFreeBytes());
    EXPECT_EQ(space.bytesPerCluster, 512u);
    // Of the 2880 sectors, 33 hold no file data: the boot sector, two FATs of 9 and 14 for the
    // root directory. That leaves 2847 clusters of one sector.
    EXPECT_EQ(space.totalBytes, 2847u * 512);
}

TEST_F(ImageReadTest, ReadsEveryKindOfImage) {
    struct Kind {
        const char* name;
        std::string make;  // a host command line making the image at IMG
        std::string at;    // the volume's offset, for mtools
        std::uint64_t clusterBytes;
    };
    // Sizes after -T are in 512-byte sectors: 81920 fill the 40 MiB image, and 38912 are the 19
    // MiB left of 20 after the first MiB.
    const Kind kinds[] = {
        {"360K", "mformat -C -f 360 -i IMG ::", "", 1024},
        {"720K", "mformat -C -f 720 -i IMG ::", "", 1024},
        {"1.2M", "mformat -C -f 1200 -i IMG ::", "", 512},
        {"1.44M", "mformat -C -f 1440 -i IMG ::", "", 512},
        {"FAT16 hard disk", "truncate -s 40M IMG && mformat -i IMG -T 81920 -h 16 -s 32 ::", "",
         1024},
        // A master boot record whose first partition (FAT16, from sector 2048) holds the volume.
        {"partitioned",
         "truncate -s 20M IMG && printf '\\200\\0\\0\\0\\6\\0\\0\\0\\0\\10\\0\\0\\0\\230\\0\\0' | "
         "dd of=IMG bs=1 seek=446 conv=notrunc 2>/dev/null && printf '\\125\\252' | "
         "dd of=IMG bs=1 seek=510 conv=notrunc 2>/dev/null && "
         "mformat -i IMG@@1M -T 38912 -h 16 -s 32 -H 2048 ::",
         "@@1M", 512},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // truncate keeps the bytes a file already has, so without this the previous kind's
        // contents would lie under the next one.
        std::filesystem::remove(image);
        std::string command =
            std::regex_replace(kind.make, std::regex("IMG"), shellWord(image.string()));
        HostRun made = hostRun(tree.root(), command);
        ASSERT_EQ(made.status, 0) << made.output;
        std::string bytes = patterned(5000, 7);
        std::filesystem::path source = tree.file("staged/one", bytes);
        // mtools is told where the volume starts, but startDos is given no offset: the DOS has to
        // find the partition itself.
        HostRun copied = hostRun(tree.root(), "mcopy -i " + shellWord(image.string() + kind.at) +
                                                  " " + shellWord(source.string()) + " ::/ONE.BIN");
        ASSERT_EQ(copied.status, 0) << copied.output;
        startDos();
        EXPECT_EQ(readAll(dos(), "A:\\ONE.BIN"), bytes);
        EXPECT_EQ(dos().diskSpace(dos::DriveA).bytesPerCluster, kind.clusterBytes);
    }
}

TEST_F(ImageReadTest, MissingImageIsADriveWithNoDiskUntilOneIsPutThere) {
    EXPECT_FALSE(dos().driveReady(dos::DriveA));
    // With no disk, listing and changing to the root both fail with code 71, the root being no
    // exception.
    EXPECT_EQ(failureOf([&] { dos().listDirectory("A:\\"); }), 71);
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("A:\\"); }), 71);

    blankImage("-f 720 -v FIRST");
    putFile("/ONE.TXT", "1");
    EXPECT_TRUE(dos().driveReady(dos::DriveA));
    EXPECT_EQ(dosTree(), (std::set<std::string>{"::/ONE.TXT"}));
    EXPECT_EQ(dos().volumeLabel(dos::DriveA), "FIRST");

    // Another disk in the drive, and one changed behind this DOS's back, are both seen.
    blankImage("-f 1440 -v SECOND");
    putFile("/TWO.TXT", "2");
    // ONE.TXT must be gone: if it still showed, the first disk's directory would have been
    // remembered.
    EXPECT_EQ(dosTree(), (std::set<std::string>{"::/TWO.TXT"}));
    putFile("/THREE.TXT", "3");
    EXPECT_EQ(dosTree(), (std::set<std::string>{"::/TWO.TXT", "::/THREE.TXT"}));
    EXPECT_EQ(dos().volumeLabel(dos::DriveA), "SECOND");
}

}  // namespace
}  // namespace quorvex::testing
