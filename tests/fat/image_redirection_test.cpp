// Output redirected onto a full image: the old file stays whole, a new one is never left empty,
// and the message names the drive written, not the current one.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

class ImageRedirectionTest : public ImageFixture {
  public:
    // A 360K diskette holding LIST.TXT and a file filling every cluster left.
    void fullImageWithList(const std::string& list) {
        blankImage("-f 360");
        putFile("/LIST.TXT", list);
        putFile("/FILL.DAT", "");
        std::uint64_t free = dos().diskSpace(dos::DriveA).freeBytes;
        putFile("/FILL.DAT", std::string(free, 'f'));
        machineDos.reset();
        ASSERT_EQ(dos().diskSpace(dos::DriveA).freeBytes, 0u);
        machineDos.reset();
    }
};

TEST_F(ImageRedirectionTest, OutputOntoAFullDiskKeepsTheOldFileAndNamesTheDriveWritten) {
    // Whole clusters, so that nothing added fits in the last one.
    std::string old(3 * 1024, 'o');
    tree.file("c/SMALL.TXT", "small\r\n");
    const char* lines[] = {"DIR C:\\ > A:\\LIST.TXT", "ECHO hello > A:\\LIST.TXT",
                           "TYPE C:\\SMALL.TXT > A:\\LIST.TXT", "PKZIP -v > A:\\LIST.TXT",
                           "ECHO more >> A:\\LIST.TXT"};
    for (const char* line : lines) {
        fullImageWithList(old);
        run(line);
        EXPECT_TRUE(shows("General failure on drive A")) << line << "\n" << screen();
        EXPECT_FALSE(shows("drive C")) << line << "\n" << screen();
        EXPECT_TRUE(mtoolsBytes("/LIST.TXT") == old) << line;
        EXPECT_TRUE(checkerFindsNothing()) << line;
    }
    // A new file that cannot be written whole is not made at all.
    fullImageWithList(old);
    run("DIR C:\\ > A:\\NEW.TXT");
    EXPECT_TRUE(shows("General failure on drive A")) << screen();
    EXPECT_FALSE(mtoolsTree().contains("::/NEW.TXT")) << screen();
    EXPECT_TRUE(checkerFindsNothing());
}

}  // namespace
}  // namespace quorvex::testing
