// FORMAT, CHKDSK, DIR and ATTRIB on a diskette that is an image: a real volume written, a real
// check of its chains and the mending of /F, its label and serial shown, its attribute bits set.
#include <gtest/gtest.h>

#include <fstream>

#include "fat/image_fixture.h"
#include "machine/dos/fat/little_endian.h"

namespace quorvex::testing {
namespace {

using dos::fat::get16;
using dos::fat::get32;

// Runs DOS commands against an image file and judges each from outside: by the text on the screen,
// by raw bytes read at fixed offsets of the image, and by what mtools, the host's checker or unzip
// make of it. Answers to a command's prompts are queued with script.type before run, so their
// order must match the order of the prompts, and script.finished confirms in two tests that none
// is left over. Format sizes and kinds of damage are tables of cases, while the other tests each
// build their own image and compare exact figures or bytes.
class ImageProgramsTest : public ImageFixture {
  public:
};

TEST_F(ImageProgramsTest, FormatWritesAVolumeOfEachSize) {
    // The free figure follows from the other columns: sectors less one boot sector, two FATs and
    // the root (32 bytes an entry), in whole clusters. For the first case 2880 - 1 - 18 - 14 =
    // 2847 sectors of 512 bytes, 1,457,664; for the second 1440 - 1 - 6 - 7 = 1426 sectors, 713
    // clusters of 1024 bytes, 730,112. Changing one column means working out the rest again.
    struct Case {
        const char* line;
        std::uint64_t bytes;
        std::uint16_t rootEntries, totalSectors, sectorsPerFat;
        std::uint8_t sectorsPerCluster, media;
        const char* free;
    };
    const Case cases[] = {
        {"FORMAT A:/U", 1474560, 224, 2880, 9, 1, 0xF0, "1,457,664"},
        {"FORMAT A:/F:720 /U", 737280, 112, 1440, 3, 2, 0xF9, "730,112"},
        {"FORMAT A: /F:1.2", 1228800, 224, 2400, 7, 1, 0xF9, "1,213,952"},
        {"FORMAT A:/4 /U", 368640, 112, 720, 2, 2, 0xFD, "362,496"},
    };
    std::set<std::uint32_t> serials;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        // The first makes the image; the others write over an image holding files.
        if (std::filesystem::exists(image)) putFile("/OLD.TXT", "old");
        // Typed ahead, in the order FORMAT reads it: a return, the label with its return, and n.
        // The label goes in with small letters and must come out in capitals.
        script.type("\rMy Disk\rn");
        run(test.line);
        EXPECT_TRUE(shows("Format complete.")) << screen();
        EXPECT_TRUE(shows(std::string(test.free) + " bytes available on disk")) << screen();
        EXPECT_EQ(std::filesystem::file_size(image), test.bytes);
        std::string boot = hostBytes(image).substr(0, 512);
        // Fields are read at their fixed places in the boot sector, little-endian, so a wrong
        // layout shows even where this DOS would read its own mistake back happily.
        EXPECT_EQ(get16(boot, 11), 512);
        EXPECT_EQ(static_cast<std::uint8_t>(boot[13]), test.sectorsPerCluster);
        EXPECT_EQ(get16(boot, 17), test.rootEntries);
        EXPECT_EQ(get16(boot, 19), test.totalSectors);
        EXPECT_EQ(static_cast<std::uint8_t>(boot[21]), test.media);
        EXPECT_EQ(get16(boot, 22), test.sectorsPerFat);
        // The label field is 11 bytes wide and filled with spaces; volumeLabel further down gives
        // the same label without them.
        EXPECT_EQ(boot.substr(43, 11), "MY DISK    ");
        EXPECT_EQ(get16(boot, 510), 0xAA55);
        serials.insert(get32(boot, 39));
        EXPECT_TRUE(checkerFindsNothing());
        HostRun listed = mtools("mdir");
        EXPECT_NE(listed.output.find("Volume in drive : is MY DISK"), std::string::npos)
            << listed.output;
        // From the second case on this also shows that OLD.TXT went with the old volume.
        EXPECT_EQ(mtoolsTree(), std::set<std::string>{});
        EXPECT_EQ(dos().volumeLabel(dos::DriveA), "MY DISK");
        EXPECT_TRUE(script.finished());
    }
    // A set drops duplicates, so a serial used twice would leave it smaller than the table.
    EXPECT_EQ(serials.size(), std::size(cases));  // new each time
}

TEST_F(ImageProgramsTest, FormatRefusesABadLabelAndFixedImages) {
    // A*B is turned down and the label asked for again, which is why GOOD is queued behind it; the
    // one that counts is the second.
    script.type("\rA*B\rGOOD\rn");
    run("FORMAT A:/U");
    EXPECT_TRUE(shows("Invalid characters in volume label")) << screen();
    EXPECT_EQ(dos().volumeLabel(dos::DriveA), "GOOD");

    tree.file("hard.img", "");
    dos::DriveConfig config = driveConfig();
    // Drives are indexed from A = 0, so 3 is D. The machine is built anew because the fixed image
    // has to be in the configuration it starts with.
    config[3] = dos::DriveMapping{dos::DriveMapping::Kind::Fixed, tree.root() / "hard.img",
                                  dos::DriveMapping::Disk::Image};
    machine = std::make_unique<Machine>(script, config, standInPrograms(), host);
    script.type(" ");
    run("FORMAT D:/U");
    EXPECT_TRUE(shows("Drive D: is a fixed disk: it is never formatted.")) << screen();
    // The image began empty, so a single byte written before the refusal would show here.
    EXPECT_EQ(std::filesystem::file_size(tree.root() / "hard.img"), 0u);
}

TEST_F(ImageProgramsTest, DirShowsTheLabelAndSerialAndAttribSetsTheBits) {
    blankImage("-f 1440 -v LABELLED -N 12345678");
    putFile("/FILE.TXT", "f");
    run("DIR A:\\");
    EXPECT_TRUE(shows("Volume in drive A is LABELLED")) << screen();
    EXPECT_TRUE(shows("Volume Serial Number is 1234-5678")) << screen();
    run("ATTRIB +R +H +S -A A:\\FILE.TXT");
    std::string entry = hostBytes(image).substr(Root + 32, 32);  // after the label
    EXPECT_EQ(entry.substr(0, 11), "FILE    TXT");
    // Read-only 1, hidden 2 and system 4 add up to 7. An archive bit (20h) that -A failed to clear
    // would make it 27h.
    EXPECT_EQ(static_cast<std::uint8_t>(entry[11]), 0x07);
    EXPECT_NE(mtools("mattrib", "::/FILE.TXT").output.find("SHR"), std::string::npos)
        << mtools("mattrib", "::/FILE.TXT").output;
    run("ATTRIB A:\\FILE.TXT");
    EXPECT_TRUE(shows("SHR     A:\\FILE.TXT")) << screen();
}

// Each file of 1000 bytes fills two clusters of 512, which fixes the numbers expected below. The
// cross-link makes ONE.TXT run 2, 4, 5 and strands cluster 3, hence one lost unit. The wrong size
// is 2710h = 10,000 bytes on a chain that holds 1,024. F00h = 3840 lies past the last cluster,
// 2848, so TWO.TXT is cut after cluster 4 and cluster 5 is lost.
TEST_F(ImageProgramsTest, ChkdskFindsEachDamageAndSlashFMendsIt) {
    struct Case {
        const char* name;
        std::function<void(ImageProgramsTest&)> damage;
        std::vector<std::string> lines;  // what CHKDSK says of it
    };
    // ONE.TXT takes clusters 2-3, TWO.TXT 4-5.
    const Case cases[] = {
        {"a lost chain",
         [](ImageProgramsTest& t) {
             // Two chains that no directory entry leads to: 100 to 101, and 200 alone, three units
             // in all.
             t.setFat(100, 101);
             t.setFat(101, 0xFFF);
             t.setFat(200, 0xFFF);
         },
         {"3 lost allocation units found in 2 chains."}},
        {"a lost ring",  // no cluster of it starts it: every one is pointed to
         [](ImageProgramsTest& t) {
             // Looking for a cluster that nothing points to finds no start here, so a ring has to
             // be counted as a chain in its own right.
             t.setFat(100, 101);
             t.setFat(101, 102);
             t.setFat(102, 100);
         },
         {"3 lost allocation units found in 1 chains."}},
        {"a cross-link",
         [](ImageProgramsTest& t) { t.setFat(2, 4); },  // ONE.TXT runs into TWO.TXT
         {"A:\\ONE.TXT", "Is cross linked on allocation unit 4", "A:\\TWO.TXT",
          "1 lost allocation units found in 1 chains."}},
        {"a wrong size",
         [](ImageProgramsTest& t) { t.patch(Root + 28, std::string("\x10\x27\x00\x00", 4)); },
         {"A:\\ONE.TXT", "Allocation error, size adjusted."}},
        {"FAT copies that differ",
         [](ImageProgramsTest& t) { t.setFat(300, 0xFFF, false); },
         {"File allocation table copies differ: the first copy is used.",
          "1 lost allocation units found in 1 chains."}},
        {"a chain out of the volume",
         [](ImageProgramsTest& t) { t.setFat(4, 0xF00); },
         {"A:\\TWO.TXT", "Has invalid allocation unit, file truncated.",
          "1 lost allocation units found in 1 chains."}},
    };
    for (const Case& test : cases) {
        // Both answers must end in a sound volume: whether lost chains become files or not, none
        // may stay lost.
        for (const char* answer : {"Y", "N"}) {
            SCOPED_TRACE(std::string(test.name) + ", answered " + answer);
            blankImage("-f 1440");
            putFile("/ONE.TXT", std::string(1000, '1'));
            putFile("/TWO.TXT", std::string(1000, '2'));
            test.damage(*this);
            // Makes sure the damage is real to the host's checker too; otherwise its clean result
            // after /F would prove nothing.
            EXPECT_FALSE(checkerFindsNothing());
            std::string before = hostBytes(image);
            run("CHKDSK A:");
            for (const std::string& line : test.lines) EXPECT_TRUE(shows(line)) << line << screen();
            EXPECT_TRUE(shows("Errors found, F parameter not specified")) << screen();
            EXPECT_EQ(hostBytes(image), before);  // without /F nothing is written

            // Only lost chains are asked about.
            bool asked = std::any_of(test.lines.begin(), test.lines.end(), [](const auto& line) {
                return line.find("lost allocation units") != std::string::npos;
            });
            // An answer queued when no question comes would stay unread and fail the
            // script.finished check at the end of the round.
            if (asked) script.type(answer);
            run("CHKDSK A: /F");
            EXPECT_EQ(shows("Convert lost chains to files (Y/N)?"), asked) << screen();
            for (const std::string& line : test.lines) EXPECT_TRUE(shows(line)) << line << screen();
            EXPECT_TRUE(checkerFindsNothing()) << screen();
            run("CHKDSK A:");
            EXPECT_FALSE(shows("Errors found")) << screen();
            // Looks for one name and not the whole tree, since answering Y may add files made from
            // the lost chains.
            EXPECT_TRUE(mtoolsTree().count("::/TWO.TXT"));
            EXPECT_TRUE(script.finished());
        }
    }
}

// Clusters are 1,024 bytes here, so every figure is rounded up to them: the one-byte hidden file
// takes 1,024 and the 3,000 bytes of A.TXT take 3,072. With the directory's 1,024 that leaves
// 730,112 - 5,120 = 724,992 free. The hidden file is not counted again among the user files.
TEST_F(ImageProgramsTest, ChkdskReportsWhatTheVolumeHolds) {
    blankImage("-f 720 -v FIGURES");
    putDirectory("/SUB");
    putFile("/SUB/A.TXT", std::string(3000, 'a'));
    putFile("/HIDDEN.SYS", "h");
    ASSERT_EQ(mtools("mattrib +h", "::/HIDDEN.SYS").status, 0);
    run("CHKDSK A:");
    EXPECT_TRUE(shows("Volume FIGURES")) << screen();
    EXPECT_TRUE(shows("730,112 bytes total disk space")) << screen();
    EXPECT_TRUE(shows("1,024 bytes in 1 hidden files")) << screen();
    EXPECT_TRUE(shows("1,024 bytes in 1 directories")) << screen();
    EXPECT_TRUE(shows("3,072 bytes in 1 user files")) << screen();
    EXPECT_TRUE(shows("724,992 bytes available on disk")) << screen();
    EXPECT_FALSE(shows("Errors found"));

    // Clears just the first three bytes of the boot sector; the fields behind them stay, and
    // CHKDSK must still doubt the disk.
    patch(0, std::string(3, '\0'));
    run("CHKDSK A:");
    EXPECT_TRUE(shows("Probable non-DOS disk")) << screen();
}

TEST_F(ImageProgramsTest, CopyOntoAFullImageSaysSoAndKeepsTheOldFile) {
    blankImage("-f 360");
    std::string old = patterned(100000, 12);
    putFile("/KEEP.DAT", old);
    // Larger than the whole volume of 362,496 bytes, so the copy would fail even with the old
    // file's clusters freed. The old file survives only if it is not given up before the new one
    // is complete.
    tree.file("c/KEEP.DAT", patterned(400000, 13));
    run("COPY /Y C:\\KEEP.DAT A:\\");
    EXPECT_TRUE(shows("Insufficient disk space - A:\\KEEP.DAT not copied")) << screen();
    EXPECT_TRUE(shows("0 file(s) copied")) << screen();
    EXPECT_EQ(mtoolsBytes("/KEEP.DAT"), old);
    EXPECT_TRUE(checkerFindsNothing());
    // A DOS program on an image runs from it (mov ah,9; mov dx,010Ch; int 21h; mov ax,4C01h;
    // int 21h); a host image there has no host file to start.
    putFile("/TOOL.COM", std::string("\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x01\x4C\xCD\x21") +
                             "ran from the image$");
    // The code is 12 bytes long and a .COM file is loaded at 100h, so the text begins at 10Ch, the
    // address put in DX; the $ ends it for function 9.
    run("A:\\TOOL.COM");
    EXPECT_TRUE(shows("ran from the image")) << screen();
    putFile("/HOST.COM", "#!/bin/sh\necho never\n");
    run("A:\\HOST.COM");
    EXPECT_TRUE(shows("Cannot run A:\\HOST.COM")) << screen();
}

TEST_F(ImageProgramsTest, PkzipPacksFromAnImageAndPkunzipUnpacksOntoOne) {
    blankImage("-f 1440");
    std::string big = patterned(300000, 11);
    putFile("/BIG.DAT", big);
    putFile("/a long name.txt", "long");
    // No extension is given, and the archive is expected as PACKED.ZIP. The host's unzip tests it,
    // so packing is judged apart from PKUNZIP.
    run("PKZIP C:\\PACKED A:\\*.*");
    HostRun tested = hostRun(tree.root(), "unzip -t c/PACKED.ZIP");
    EXPECT_EQ(tested.status, 0) << tested.output << screen();
    EXPECT_NE(tested.output.find("a long name.txt"), std::string::npos) << tested.output;

    // Unpacking into a directory of its own keeps the originals out of the comparison: what is
    // read back from OUT came through the archive.
    run("MD A:\\OUT");
    run("PKUNZIP C:\\PACKED.ZIP A:\\OUT");
    EXPECT_EQ(mtoolsBytes("/OUT/BIG.DAT"), big) << screen();
    EXPECT_EQ(mtoolsBytes("/OUT/a long name.txt"), "long");
    EXPECT_TRUE(checkerFindsNothing());
}

}  // namespace
}  // namespace quorvex::testing
