// Damaged and hostile images: refused with a disk error, or read as far as they are sound;
// never a crash, a hang or a read of what is not there.
#include <gtest/gtest.h>

#include <fstream>

#include "fat/image_fixture.h"
#include "machine/dos/file.h"
#include "support/failure_of.h"

namespace quorvex::testing {
namespace {

class HostileImageTest : public ImageFixture {
  protected:
    // ONE.TXT (clusters 2-3), DIR (cluster 4) holding TWO.TXT (cluster 5).
    void soundImage() {
        blankImage("-f 1440");
        putFile("/ONE.TXT", std::string(1000, '1'));
        putDirectory("/DIR");
        putFile("/DIR/TWO.TXT", "two");
    }
    int readFailure(const std::string& path) {
        return failureOf([&] {
            dos::File file = dos().openFile(path, dos::OpenMode::Read);
            file.read(1 << 20);
        });
    }
    // Every entry a walk meets, which must end.
    int walkFailure() {
        int entries = 0;
        return failureOf([&] {
            dos().walk("A:\\", [&](const dos::WalkEvent&) {
                EXPECT_LT(++entries, 1000) << "the walk goes round";
                return entries < 1000 ? dos::WalkStep::Continue : dos::WalkStep::Stop;
            });
        });
    }
};

TEST_F(HostileImageTest, ParameterBlocksThatDescribeNoVolumeAreRefused) {
    struct Case {
        const char* name;
        std::uint64_t at;
        std::string bytes;
    };
    const Case cases[] = {
        {"zero bytes per sector", 11, std::string(2, '\0')},
        {"odd bytes per sector", 11, "\x01\x03"},
        {"zero sectors per cluster", 13, std::string(1, '\0')},
        {"three sectors per cluster", 13, "\x03"},
        {"no reserved sector", 14, std::string(2, '\0')},
        {"no FAT", 16, std::string(1, '\0')},
        {"no root directory", 17, std::string(2, '\0')},
        {"zero sectors per FAT", 22, std::string(2, '\0')},
        {"no sectors at all", 19, std::string(2, '\0')},
        {"FATs far too small", 22, "\x01\x00"},
        {"huge FATs", 22, "\xFF\xFF"},
        {"no jump", 0, std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soundImage();
        patch(c.at, c.bytes);
        startDos();
        EXPECT_TRUE(dos().driveReady(dos::DriveA));  // a disk, but not one DOS can read
        EXPECT_EQ(failureOf([&] { dos().listDirectory("A:\\"); }), 72);
        EXPECT_EQ(failureOf([&] { dos().diskSpace(dos::DriveA); }), 72);
        EXPECT_EQ(dos().volumeLabel(dos::DriveA), "");
    }
}

TEST_F(HostileImageTest, DamagedChainsAreRefusedWhenRead) {
    struct Case {
        const char* name;
        std::uint32_t cluster, value;
    };
    const Case cases[] = {
        {"a chain that loops", 3, 2},
        {"a chain that points past the volume", 2, 0xF00},
        {"a chain cut short by a free cluster", 2, 0},
        {"a chain running into a bad cluster", 2, 0xFF7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soundImage();
        setFat(c.cluster, c.value);
        startDos();
        EXPECT_EQ(readFailure("A:\\ONE.TXT"), 72);
        // The rest of the disk reads on.
        EXPECT_EQ(dosTree(), (std::set<std::string>{"::/ONE.TXT", "::/DIR/", "::/DIR/TWO.TXT"}));
        EXPECT_EQ(readFailure("A:\\DIR\\TWO.TXT"), 0);
    }
}

TEST_F(HostileImageTest, ASizeItsClustersCannotHoldIsRefused) {
    soundImage();
    patch(Root + 28,
          std::string("\x00\x10\x00\x00", 4));  // ONE.TXT says 4096 bytes in two 512-byte clusters
    EXPECT_EQ(readFailure("A:\\ONE.TXT"), 72);
}

TEST_F(HostileImageTest, ADirectoryThatHoldsItselfIsWalkedAndRemovedOnce) {
    soundImage();
    // TWO.TXT (DIR's third slot) becomes a directory whose cluster is DIR's own, 4.
    constexpr std::uint64_t TwoTxt = Data + 2 * 512 + 2 * 32;
    patch(TwoTxt + 11, "\x10");
    patch(TwoTxt + 26, std::string("\x04\x00", 2));
    setFat(5, 0);  // TWO.TXT's own
    startDos();
    EXPECT_EQ(walkFailure(), 0);
    // The entry back to DIR is unlinked without freeing DIR's cluster twice.
    EXPECT_FALSE(dos().removeTree("A:\\DIR", dos::TreeTop::Removed, [] {}));
    EXPECT_EQ(dosTree(), std::set<std::string>{"::/ONE.TXT"});
    EXPECT_TRUE(checkerFindsNothing());
}

TEST_F(HostileImageTest, AnImageCutShortRefusesTheFilesPastItsEnd) {
    soundImage();
    std::filesystem::resize_file(image, Data + 512);  // ONE.TXT's second cluster is gone
    startDos();
    EXPECT_EQ(readFailure("A:\\ONE.TXT"), 72);
    EXPECT_EQ(failureOf([&] { dos().listDirectory("A:\\DIR"); }), 72);
    EXPECT_EQ(dos().listDirectory("A:\\").size(), 2u);
}

TEST_F(HostileImageTest, NamesThatCouldChangeAPathAreNotTaken) {
    soundImage();
    // A long name of "..\..\x" before ONE.TXT, and a short name "/" with a wildcard.
    putFile("/evil.txt", "e");
    std::string listing = hostBytes(image).substr(Root, 512);
    std::size_t at = listing.find("EVIL    TXT");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, 32u);
    std::string slot = listing.substr(at - 32, 32);  // its long name's one slot
    const char* hostile = "../../x";
    for (int index = 0; index < 7; ++index) {
        static const int offsets[] = {1, 3, 5, 7, 9, 14, 16};
        slot[offsets[index]] = hostile[index];
        slot[offsets[index] + 1] = 0;
    }
    slot.replace(18, 2, std::string(2, '\0'));
    patch(Root + at - 32, slot);
    patch(Root + at, "A/*?    TXT");
    startDos();
    std::vector<dos::DirectoryEntry> entries = dos().listDirectory("A:\\");
    for (const dos::DirectoryEntry& entry : entries) {
        EXPECT_EQ(entry.name.find_first_of("/\\*?"), std::string::npos) << entry.name;
        EXPECT_EQ(entry.longName.find_first_of("/\\*?"), std::string::npos) << entry.longName;
    }
}

}  // namespace
}  // namespace quorvex::testing
