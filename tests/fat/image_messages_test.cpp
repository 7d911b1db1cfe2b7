// The interpreter's commands on an image drive, as a user types them: each message names what
// went wrong where, and every write leaves a volume dosfstools' checker finds sound.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

class ImageMessagesTest : public ImageFixture {};

TEST_F(ImageMessagesTest, RenWithAPatternRenamesEachFileItMatches) {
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

TEST_F(ImageMessagesTest, ASourceThatCannotBeReadIsTheOneNamed) {
    for (int others : {0, 20}) {  // one file alone, and among enough to be copied at once
        SCOPED_TRACE(others);
        mkfsImage();
        putFile("/B.TXT", patterned(1000, 1));  // clusters 2 and 3
        for (int index = 0; index < others; ++index)
            putFile("/F" + std::to_string(index) + ".TXT", "f");
        setFat(3, 2);
        std::filesystem::remove_all(tree.root() / "c" / "HOST");
        tree.directory("c/HOST");
        run(others == 0 ? "COPY A:\\B.TXT C:\\HOST\\X.TXT" : "COPY A:\\*.* C:\\HOST");
        EXPECT_TRUE(shows("Data error reading drive A - A:\\B.TXT not copied")) << screen();
        EXPECT_FALSE(std::filesystem::exists(tree.root() / "c" / "HOST" / "X.TXT"));
        EXPECT_FALSE(std::filesystem::exists(tree.root() / "c" / "HOST" / "B.TXT"));
        EXPECT_TRUE(shows(std::to_string(others) + " file(s) copied")) << screen();
    }
}

TEST_F(ImageMessagesTest, AFullRootDirectoryIsToldOnceAndStopsTheCopy) {
    mkfsImage();  // 224 root entries, one slot each for these names
    for (int index = 1; index <= 230; ++index) {
        char name[24];
        std::snprintf(name, sizeof name, "c/MANY/f%04d.txt", index);
        tree.file(name, "x");
    }
    run("COPY C:\\MANY\\*.* A:\\");
    EXPECT_TRUE(shows("Root directory full: A:\\f0225.txt and the rest not copied")) << screen();
    EXPECT_FALSE(shows("Access denied")) << screen();
    EXPECT_TRUE(shows("224 file(s) copied")) << screen();
    EXPECT_EQ(mtoolsTree().size(), 224u);
    EXPECT_TRUE(checkerFindsNothing());
}

}  // namespace
}  // namespace quorvex::testing
