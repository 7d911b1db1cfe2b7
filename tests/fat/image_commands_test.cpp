// The interpreter's commands on an image drive, as a user types them: each message names what
// went wrong where, and every write leaves a volume dosfstools' checker finds sound.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

class ImageCommandsTest : public ImageFixture {};

TEST_F(ImageCommandsTest, RenWithAPatternRenamesEachFileItMatches) {
    mkfsImage();
    for (const char* name : {"/T001.DAT", "/T002.DAT", "/KEEP.TXT"}) putFile(name, name);
    run("REN A:\\T001.DAT *.BAK");
    run("REN A:\\T*.DAT *.BAK");
    EXPECT_EQ(mtoolsTree(), (std::set<std::string>{"::/T001.BAK", "::/T002.BAK", "::/KEEP.TXT"}))
        << screen();
    run("REN A:\\*.BAK *.OLD");
    EXPECT_EQ(mtoolsTree(), (std::set<std::string>{"::/T001.OLD", "::/T002.OLD", "::/KEEP.TXT"}))
        << screen();
    EXPECT_EQ(mtoolsBytes("/T002.OLD"), "/T002.DAT");
    EXPECT_TRUE(checkerFindsNothing());
}

}  // namespace
}  // namespace quorvex::testing
