// FAT32 volumes: the root as a cluster chain that grows, cluster numbers above 16 bits, the
// information sector's free count kept, a volume of 2 TiB; mtools and fsck.fat as oracles.
#include <gtest/gtest.h>

#include <fstream>

#include "fat/image_fixture.h"
#include "machine/dos/fat/boot_sector.h"
#include "machine/dos/fat/little_endian.h"
#include "machine/thousands.h"
#include "support/failure_of.h"

namespace quorvex::testing {
namespace {

using dos::fat::get32;

class Fat32Test : public ImageFixture {
  protected:
    // mkfs.fat's FAT32 volume of `megabytes`, with 512-byte clusters so that a few megabytes
    // reach cluster numbers beyond 16 bits.
    void fat32Image(int megabytes) {
        std::filesystem::remove(image);
        HostRun made =
            hostRun(tree.root(), "mkfs.fat -F 32 -s 1 -n FAT32VOL -C " + shellWord(image.string()) +
                                     " " + std::to_string(megabytes * 1024));
        ASSERT_EQ(made.status, 0) << made.output;
    }
    // The free count the information sector holds.
    std::uint32_t informationFreeCount() {
        std::string sector(512, '\0');
        std::ifstream file(image, std::ios::binary);
        file.seekg(512);
        file.read(sector.data(), 512);
        return get32(sector, 488);
    }
    std::set<std::string> expectedTree;
};

TEST_F(Fat32Test, CommandsWriteAVolumeMtoolsAndTheCheckerAgreeWith) {
    fat32Image(64);
    // 40 MiB first, so that what this DOS writes lies beyond cluster 65535.
    putFile("/FILLER.BIN", std::string(40 << 20, 'f'));
    putFile("/From Mtools.txt", "put there by mtools");
    std::string big = patterned(300000, 7);
    tree.file("c/big.bin", big);
    for (int number = 0; number < 40; ++number)
        tree.file("c/many/file" + std::to_string(number) + ".txt", patterned(700, number));

    // 40 long names need many more slots than one 512-byte cluster of the root holds.
    run("COPY C:\\MANY\\*.* A:\\");
    run("MD \"A:\\Sub Directory\"");
    run("COPY C:\\BIG.BIN \"A:\\Sub Directory\\Big One.bin\"");
    run("DEL A:\\FILE7.TXT");
    run("REN A:\\FILE8.TXT RENAMED.TXT");
    run("COPY \"A:\\From Mtools.txt\" C:\\BACK.TXT");

    EXPECT_TRUE(checkerFindsNothing());
    std::set<std::string> expected = {"::/FILLER.BIN", "::/From Mtools.txt", "::/Sub Directory/",
                                      "::/Sub Directory/Big One.bin", "::/RENAMED.TXT"};
    for (int number = 0; number < 40; ++number)
        if (number != 7 && number != 8)
            expected.insert("::/file" + std::to_string(number) + ".txt");
    EXPECT_EQ(mtoolsTree(), expected);
    EXPECT_EQ(dosTree(), expected);
    EXPECT_TRUE(mtoolsBytes("/Sub Directory/Big One.bin") == big);
    EXPECT_EQ(mtoolsBytes("/file39.txt"), patterned(700, 39));
    EXPECT_EQ(hostBytes(tree.root() / "c" / "BACK.TXT"), "put there by mtools");

    // DIR's free space is the FAT's, and the information sector says the same.
    run("DIR A:\\");
    dos::DiskSpace space = dos().diskSpace(dos::DriveA);
    EXPECT_EQ(std::uint64_t{informationFreeCount()} * 512, space.freeBytes);
    EXPECT_TRUE(shows(withThousands(space.freeBytes) + " bytes free")) << screen();
    EXPECT_TRUE(shows("Volume in drive A is FAT32VOL")) << screen();
}

TEST_F(Fat32Test, ChkdskFindsAndMendsALostChain) {
    fat32Image(40);
    putFile("/KEEP.TXT", "kept");
    run("MD A:\\SUB");
    run("CHKDSK A:");
    EXPECT_FALSE(shows("Errors found")) << screen();
    EXPECT_TRUE(shows("bytes in 1 user files")) << screen();

    // A cluster far out marked as the end of a chain in both FATs: a chain no entry owns.
    std::string boot = hostBytes(image).substr(0, 512);
    std::uint64_t fat = std::uint64_t{dos::fat::get16(boot, 14)} * 512;
    std::uint64_t fatBytes = std::uint64_t{get32(boot, 36)} * 512;
    for (std::uint64_t copy : {fat, fat + fatBytes})
        patch(copy + 70000 * 4, std::string("\xFF\xFF\xFF\x0F", 4));
    run("CHKDSK A:");
    EXPECT_TRUE(shows("1 lost allocation units found in 1 chains.")) << screen();
    script.type("n");
    run("CHKDSK A: /F");
    EXPECT_TRUE(checkerFindsNothing());
}

// A volume as large as FAT32 goes, written straight onto a sparse file: its boot sector,
// information sector, backup and the first FAT entries; every other cluster free.
void writeLargestVolume(const std::filesystem::path& path) {
    dos::fat::Geometry geometry;
    geometry.sectorsPerCluster = 64;
    geometry.reservedSectors = 32;
    geometry.rootEntries = 0;
    geometry.totalSectors = 0xFFFFFFFF;
    geometry.media = 0xF8;
    geometry.sectorsPerTrack = 63;
    geometry.heads = 255;
    geometry.driveNumber = 0x80;
    geometry.rootCluster = 2;
    geometry.fsInfoSector = 1;
    geometry.backupBootSector = 6;
    geometry.serial = 0x12345678;
    geometry.sectorsPerFat = 1;
    while (std::uint64_t{geometry.clusterCount() + 2} * 4 > geometry.sectorsPerFat * 512ull)
        geometry.sectorsPerFat = static_cast<std::uint32_t>(
            (std::uint64_t{geometry.clusterCount() + 2} * 4 + 511) / 512);
    std::string boot = dos::fat::bootSectorBytes(geometry);
    std::string information(512, '\0');
    dos::fat::put32(information, 0, 0x41615252);
    dos::fat::put32(information, 484, 0x61417272);
    dos::fat::put32(information, 488, geometry.clusterCount() - 1);
    dos::fat::put32(information, 492, 3);
    dos::fat::put32(information, 508, 0xAA550000);
    std::string fat(12, '\0');
    dos::fat::put32(fat, 0, 0x0FFFFFF8);
    dos::fat::put32(fat, 4, 0x0FFFFFFF);
    dos::fat::put32(fat, 8, 0x0FFFFFFF);  // the root's one cluster
    std::filesystem::remove(path);
    std::ofstream(path).close();
    std::filesystem::resize_file(path, geometry.volumeBytes());
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    auto put = [&](std::uint64_t sector, const std::string& bytes) {
        file.seekp(static_cast<std::streamoff>(sector * 512));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    put(0, boot);
    put(1, information);
    put(6, boot);
    put(7, information);
    put(geometry.reservedSectors, fat);
    put(geometry.reservedSectors + geometry.sectorsPerFat, fat);
}

TEST_F(Fat32Test, AVolumeOfTwoTebibytesIsReadAndWritten) {
    writeLargestVolume(image);
    ASSERT_TRUE(checkerFindsNothing());
    run("MD A:\\DEEP");
    tree.file("c/note.txt", "a note on a large disk");
    run("COPY C:\\NOTE.TXT A:\\DEEP\\NOTE.TXT");
    EXPECT_TRUE(shows("1 file(s) copied")) << screen();
    EXPECT_TRUE(checkerFindsNothing());
    EXPECT_EQ(dosTree(), (std::set<std::string>{"::/DEEP/", "::/DEEP/NOTE.TXT"}));
    dos::DiskSpace space = dos().diskSpace(dos::DriveA);
    EXPECT_GT(space.totalBytes, std::uint64_t{2047} << 30);
    EXPECT_EQ(space.freeBytes, space.totalBytes - 3 * 32768);
    EXPECT_EQ(std::uint64_t{informationFreeCount()} * 32768, space.freeBytes);
}

TEST_F(Fat32Test, AParameterBlockOfAHugeVolumeOnASmallFileIsRefused) {
    // The 2 TiB volume's first 4 KiB alone: its FAT of 256 MiB is not there to be read.
    writeLargestVolume(image);
    std::filesystem::resize_file(image, 4096);
    EXPECT_EQ(failureOf([&] { dos().diskSpace(dos::DriveA); }), 72);
}

}  // namespace
}  // namespace quorvex::testing
