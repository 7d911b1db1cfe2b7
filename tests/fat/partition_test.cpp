// Each partition of a partitioned image as a drive of its own: primary ones and the logical
// ones of an extended partition, with what mkfs.fat and mtools made on them.
#include <gtest/gtest.h>

#include <fstream>

#include "fat/image_fixture.h"
#include "machine/dos/fat/little_endian.h"

namespace quorvex::testing {
namespace {

// Builds one image holding a primary partition and two logical ones, maps each to a drive letter,
// and checks that commands given to a letter land in that partition. partitionedImage comes first:
// it writes the partition tables, formats the volumes listed in Volumes and puts a marker file on
// each. mapPartitions then starts a new machine over the finished image. Host tools judge the
// result, reaching a volume by its byte offset or as a copy cut out of the image.
class PartitionTest : public ImageFixture {
  protected:
    // Numbers 1 to 4 are the slots of the partition table in sector 0, so logical partitions count
    // from 5 even with one primary. Sectors are 512 bytes, counted from the start of the image.
    struct Volume {
        int number;
        std::uint32_t firstSector, sectors;
        const char* options;  // mkfs.fat's
        const char* label;
    };
    // A primary FAT16 partition, then an extended one holding a FAT12 and a FAT32 partition.
    static constexpr Volume Volumes[] = {
        {1, 2048, 16384, "-F 16 -s 1", "PRIMARY"},
        {5, 20480, 8192, "-F 12", "LOGICAL5"},
        {6, 32768, 73728, "-F 32 -s 1", "LOGICAL6"},
    };
    // The layout leaves no overlap: the extended partition starts where the primary ends (2048 +
    // 16384 = 18432), and the last logical one ends with the disk (32768 + 73728 = 106496).
    static constexpr std::uint32_t Extended = 18432, SecondLink = 30720, DiskSectors = 106496;

    // Fills one 16-byte table entry in place; index 1 starts at byte 462. The sector must already
    // be 512 bytes long. The closing signature is set on each call, so a sector with any entry is
    // a valid table.
    static void putEntry(std::string& sector, int index, std::uint8_t type, std::uint32_t start,
                         std::uint32_t count) {
        std::size_t at = 446 + 16 * static_cast<std::size_t>(index);
        sector[at + 4] = static_cast<char>(type);
        dos::fat::put32(sector, at + 8, start);
        dos::fat::put32(sector, at + 12, count);
        sector[510] = 0x55;
        sector[511] = static_cast<char>(0xAA);
    }
    void writeSector(std::uint32_t number, const std::string& bytes) {
        patch(std::uint64_t{number} * 512, bytes);
    }

    // An ASSERT here leaves only this helper, not the test, so the caller must look at
    // HasFatalFailure before going on.
    void partitionedImage() {
        std::ofstream(image).close();
        std::filesystem::resize_file(image, std::uint64_t{DiskSectors} * 512);
        std::string record(512, '\0'), firstLink(512, '\0'), secondLink(512, '\0');
        // These starts and sizes repeat the figures in Volumes; a change to one needs the same
        // change in the other.
        putEntry(record, 0, 0x06, 2048, 16384);
        putEntry(record, 1, 0x05, Extended, DiskSectors - Extended);
        // Each link: its logical partition from the link, the next link from the extended one.
        putEntry(firstLink, 0, 0x01, 2048, 8192);
        // Relative to the extended partition: 30720 - 18432 = 12288. Counted from this link it
        // would come out the same, as the first link is the extended partition's own first sector.
        putEntry(firstLink, 1, 0x05, SecondLink - Extended, DiskSectors - SecondLink);
        // Relative to its own link: 30720 + 2048 = 32768, the first sector of volume 6. With no
        // second entry the chain ends here.
        putEntry(secondLink, 0, 0x0C, 2048, 73728);
        writeSector(0, record);
        writeSector(Extended, firstLink);
        writeSector(SecondLink, secondLink);
        // mkfs.fat takes its offset in sectors but its size in blocks of 1024 bytes, hence the
        // halving: 16384 sectors are 8192 blocks.
        for (const Volume& volume : Volumes) {
            HostRun made =
                hostRun(tree.root(),
                        std::string("mkfs.fat ") + volume.options + " -n " + volume.label +
                            " --offset=" + std::to_string(volume.firstSector) + " " +
                            shellWord(image.string()) + " " + std::to_string(volume.sectors / 2));
            ASSERT_EQ(made.status, 0) << made.output;
            putOn(volume, "/ON" + std::to_string(volume.number) + ".TXT",
                  "partition " + std::to_string(volume.number));
        }
    }
    // mtools wants the offset after @@ in bytes: sector 2048 is 1048576.
    std::string mtoolsImage(const Volume& volume) {
        return shellWord(image.string() + "@@" + std::to_string(volume.firstSector * 512ull));
    }
    void putOn(const Volume& volume, const std::string& path, const std::string& bytes) {
        std::filesystem::path source = tree.file("staged/file", bytes);
        HostRun copied = hostRun(tree.root(), "mcopy -o -i " + mtoolsImage(volume) + " " +
                                                  shellWord(source.string()) + " ::" + path);
        ASSERT_EQ(copied.status, 0) << copied.output;
    }
    // The partition's volume alone, checked by fsck.fat.
    ::testing::AssertionResult partitionSound(const Volume& volume) {
        std::string bytes = hostBytes(image).substr(std::uint64_t{volume.firstSector} * 512,
                                                    std::uint64_t{volume.sectors} * 512);
        std::filesystem::path alone = tree.file("alone.img", bytes);
        HostRun checked = hostRun(tree.root(), "fsck.fat -n " + shellWord(alone.string()));
        std::size_t lines = 0;
        // A sound volume gives two lines, the version and the summary; a longer answer is a
        // finding, even with status 0.
        for (char character : checked.output) lines += character == '\n';
        if (checked.status == 0 && lines <= 2) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "fsck.fat -n says:\n" << checked.output;
    }
    // The missing number is mapped like the others, so the drive exists in the configuration but
    // has no partition behind it.
    void mapPartitions(int missing) {
        dos::DriveConfig config = driveConfig();
        int letter = 3;  // D:, E:, F:, then one the disk lacks
        for (int number : {1, 5, 6, missing})
            config[letter++] = dos::DriveMapping{dos::DriveMapping::Kind::Fixed, image,
                                                 dos::DriveMapping::Disk::Image, number};
        machine = std::make_unique<Machine>(script, config, standInPrograms(), host);
        machine->video().setMode(pc::VideoMode::Grid80x60);
    }
};

TEST_F(PartitionTest, EachPartitionIsADriveOfItsOwn) {
    partitionedImage();
    if (HasFatalFailure()) return;
    mapPartitions(7);
    const char* letters[] = {"D:", "E:", "F:"};
    for (std::size_t index = 0; index < std::size(Volumes); ++index) {
        const Volume& volume = Volumes[index];
        SCOPED_TRACE(volume.label);
        std::string drive = letters[index];
        run("DIR " + drive);
        EXPECT_TRUE(shows("Volume in drive " + drive.substr(0, 1) + " is " + volume.label))
            << screen();
        EXPECT_TRUE(shows("ON" + std::to_string(volume.number) + "      TXT")) << screen();
        // The text names the drive, so a write that went to another partition shows when it is
        // read back.
        tree.file("c/new.txt", "written on " + drive);
        run("COPY C:\\NEW.TXT " + drive + "\\WRITTEN.TXT");
        EXPECT_TRUE(shows("1 file(s) copied")) << screen();
        run("MD " + drive + "\\SUB");
    }
    // Each write landed in its own partition, which stays sound; the record is as it was.
    for (std::size_t index = 0; index < std::size(Volumes); ++index) {
        // Checked only after all three drives were written, so damage done to a partition by a
        // later write to its neighbour is caught too.
        const Volume& volume = Volumes[index];
        SCOPED_TRACE(volume.label);
        EXPECT_TRUE(partitionSound(volume));
        HostRun read = hostRun(tree.root(), "mtype -i " + mtoolsImage(volume) + " ::WRITTEN.TXT");
        EXPECT_EQ(read.output, "written on " + std::string(letters[index]));
    }
    run("DIR G:");
    EXPECT_FALSE(shows("Volume in drive G")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
