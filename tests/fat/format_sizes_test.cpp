// FORMAT of every diskette size on an image, beside mformat's and mkfs.fat's layouts and what
// minfo reads of it; a disk that is no diskette kept from being cut to one.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"
#include "machine/thousands.h"

namespace quorvex::testing {
namespace {

// Runs FORMAT through the interpreter against the image behind A: and judges the result by file
// size, by fsck.fat and by the boot sector's parameter block, which must match the one mformat
// writes for the same size. Keystrokes are queued before the command starts, since the run returns
// only when the command has ended. The refusal tests go the other way: they put a known disk in
// place first, then require its size, a file on it or its bytes to come through unchanged.
class FormatSizesTest : public ImageFixture {
  protected:
    // The parameter block from bytes per sector to heads.
    static std::string parameters(const std::filesystem::path& path) {
        // 17 bytes from offset 11 run through offset 27, the end of the two-byte head count. The
        // serial number and label lie further on, so they cannot upset a comparison of layouts.
        return hostBytes(path).substr(11, 17);
    }
    std::filesystem::path madeBy(const std::string& command, const std::string& name) {
        std::filesystem::path made = tree.root() / name;
        std::filesystem::remove(made);
        HostRun run = hostRun(tree.root(), command + " " + shellWord(made.string()));
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value; after a failure the path is still returned.
        EXPECT_EQ(run.status, 0) << run.output;
        return made;
    }
    // Formats with no label and no second diskette.
    void format(const std::string& line) {
        // In order: ENTER at the prompt to start, an empty label, and n to a further diskette.
        script.type("\r\rn");
        run(line);
    }
};

TEST_F(FormatSizesTest, EveryDisketteSizeAsMformatLaysItOut) {
    struct Case {
        const char* line;
        int kilobytes, tracks, sectors, heads;
        // mkfs.fat has a diskette layout of its own for this size, and it is DOS's.
        bool mkfsAgrees;
    };
    const Case cases[] = {
        {"FORMAT A:/F:160", 160, 40, 8, 1, false},
        {"FORMAT A:/F:180K", 180, 40, 9, 1, false},
        {"FORMAT A:/F:320", 320, 40, 8, 2, false},
        {"FORMAT A:/F:360", 360, 40, 9, 2, true},
        {"FORMAT A:/F:720", 720, 80, 9, 2, true},
        {"FORMAT A:/F:1.2", 1200, 80, 15, 2, true},
        {"FORMAT A:/F:1.44", 1440, 80, 18, 2, true},
        {"FORMAT A:/F:2.88", 2880, 80, 36, 2, false},  // mkfs.fat gives 224 root entries
        // The same sizes by the switches of old drives.
        {"FORMAT A:/T:40 /N:8 /1", 160, 40, 8, 1, false},
        {"FORMAT A:/1", 180, 40, 9, 1, false},
        {"FORMAT A:/8", 320, 40, 8, 2, false},
        {"FORMAT A:/4", 360, 40, 9, 2, true},
        {"FORMAT A:/T:80 /N:36", 2880, 80, 36, 2, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        format(test.line);
        EXPECT_TRUE(shows("Format complete.")) << screen();
        // The image is carried from case to case, so each size must also replace the previous one:
        // /1 after a 160 KB disk has to leave 180 * 1024 = 184320 bytes.
        ASSERT_EQ(std::filesystem::file_size(image), test.kilobytes * 1024u);
        EXPECT_TRUE(checkerFindsNothing());
        std::string size = std::to_string(test.kilobytes);
        std::filesystem::path mformatted = madeBy("mformat -C -f " + size + " -i", "mformat.img");
        EXPECT_EQ(parameters(image), parameters(mformatted));
        std::filesystem::path mkfsed = tree.root() / "mkfs.img";
        std::filesystem::remove(mkfsed);
        ASSERT_EQ(
            hostRun(tree.root(), "mkfs.fat -C " + shellWord(mkfsed.string()) + " " + size).status,
            0);
        if (test.mkfsAgrees) {
            EXPECT_EQ(parameters(image), parameters(mkfsed));
        }
        std::string info = mtools("minfo").output;
        // For 1.44 MB the text sought is "-t 80 -h 2 -s 18".
        EXPECT_NE(info.find("-t " + std::to_string(test.tracks) + " -h " +
                            std::to_string(test.heads) + " -s " + std::to_string(test.sectors)),
                  std::string::npos)
            << info;
        // Keys left over would mean that FORMAT asked fewer questions than expected.
        EXPECT_TRUE(script.finished());
    }
}

TEST_F(FormatSizesTest, ADisketteKeepsItsSizeAndNoOtherDiskIsCutToOne) {
    format("FORMAT A:/F:720");
    // With no size given, the 720 KB already on the image is kept, not a default.
    format("FORMAT A:");
    EXPECT_TRUE(shows("and press ENTER when ready to format the 720 KB diskette in drive A..."))
        << screen();
    EXPECT_EQ(std::filesystem::file_size(image), 737280u);

    // A hard disk's image, and a FAT32 one, on A: stay as they are, unless a size is asked.
    for (const char* made : {"mkfs.fat -C -F 16 %s 32768", "mkfs.fat -C -F 32 %s 40000"}) {
        SCOPED_TRACE(made);
        std::filesystem::remove(image);
        std::string command = made;
        command.replace(command.find("%s"), 2, shellWord(image.string()));
        ASSERT_EQ(hostRun(tree.root(), command).status, 0);
        putFile("/KEEP.TXT", "kept");
        // Taken after KEEP.TXT is on the disk, so size and file together show that nothing was cut
        // or rewritten.
        std::uintmax_t size = std::filesystem::file_size(image);
        script.type(" ");
        run("FORMAT A:/U");
        EXPECT_TRUE(
            shows("Drive A: holds no diskette but a disk of " + withThousands(size) + " bytes:"))
            << screen();
        EXPECT_TRUE(shows("it is never formatted, unless /F:size names the diskette"));
        EXPECT_TRUE(shows("Format terminated."));
        EXPECT_EQ(std::filesystem::file_size(image), size);
        EXPECT_EQ(mtoolsBytes("/KEEP.TXT"), "kept");
        EXPECT_TRUE(script.finished());
    }
    // The image is still the 40000 KB FAT32 disk of the last round; naming a size is what lets
    // FORMAT cut it to 1440 * 1024 bytes.
    format("FORMAT A:/F:1.44");
    EXPECT_TRUE(shows("to format the 1.44 MB diskette in drive A")) << screen();
    EXPECT_EQ(std::filesystem::file_size(image), 1474560u);
    EXPECT_TRUE(checkerFindsNothing());
}

TEST_F(FormatSizesTest, SwitchesThatCannotBeMetAreRefusedBeforeTheDiskIsTouched) {
    format("FORMAT A:/F:720");
    std::string before = hostBytes(image);
    const std::pair<const char*, const char*> cases[] = {
        {"FORMAT A:/S", "No system files to transfer"},
        {"FORMAT A:/T:80", "Required parameter missing"},
        {"FORMAT A:/F:720 /4", "Parameters not compatible"},
        {"FORMAT A:/T:50 /N:9", "Parameters not supported by drive"},
        {"FORMAT A:/N:x /T:80", "Parameter value not allowed - N:x"},
    };
    for (const auto& [line, message] : cases) {
        script.type(" ");
        run(line);
        EXPECT_TRUE(shows(message)) << line << screen();
        // The refusal has to come before the prompt for a diskette, not after it.
        EXPECT_FALSE(shows("Insert new diskette")) << line;
    }
    // One comparison covers all the refused lines. It is wrapped in EXPECT_TRUE so that a failure
    // does not print two whole disk images.
    EXPECT_TRUE(hostBytes(image) == before);
}

}  // namespace
}  // namespace quorvex::testing
