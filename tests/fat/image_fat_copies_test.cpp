// FAT copies a kill left unequal (the first one written, the second not yet): the next write
// brings them equal again, from the first, which is the newest.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

class ImageFatCopiesTest : public ImageFixture {};

TEST_F(ImageFatCopiesTest, TheNextWriteBringsUnequalCopiesEqual) {
    blankImage();
    putFile("/OLD.TXT", "old");
    // A chain far from where the next file goes, in the first copy alone, as a kill between
    // the copies leaves it (its entry not yet written: lost clusters).
    setFat(2000, 0xFFF, false);
    ASSERT_FALSE(checkerFindsNothing());
    tree.file("c/NEW.TXT", "new");
    run("COPY C:\\NEW.TXT A:\\");
    EXPECT_TRUE(shows("1 file(s) copied")) << screen();
    std::string fat = hostBytes(image);
    EXPECT_TRUE(fat.compare(Fat1, Fat2 - Fat1, fat, Fat2, Fat2 - Fat1) == 0);
    EXPECT_EQ(mtoolsBytes("/NEW.TXT"), "new");
    EXPECT_EQ(mtoolsBytes("/OLD.TXT"), "old");
}

}  // namespace
}  // namespace quorvex::testing
