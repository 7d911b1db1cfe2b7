// Damaged images as a user's tools meet them: DELTREE, CHKDSK and COPY keep what dosfstools'
// checker would keep, and leave a volume it finds sound.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"
#include "machine/dos/pending_file.h"
#include "support/failure_of.h"

namespace quorvex::testing {
namespace {

class DamagedImageTest : public ImageFixture {
  protected:
    // SUB holds C.TXT (700 bytes), D.TXT (100) and DEEP, which holds E.TXT and UP.
    void nestedImage() {
        mkfsImage();
        putDirectory("/SUB");
        putFile("/SUB/C.TXT", patterned(700, 1));
        putFile("/SUB/D.TXT", patterned(100, 2));
        putDirectory("/SUB/DEEP");
        putFile("/SUB/DEEP/E.TXT", "e");
        putDirectory("/SUB/DEEP/UP");
        ASSERT_TRUE(checkerFindsNothing());
    }
    std::uint64_t at(const std::vector<std::string>& rawNames) {
        std::uint64_t found = entryAt(rawNames);
        EXPECT_NE(found, 0u);
        return found;
    }
};

TEST_F(DamagedImageTest, DeltreeNeverLeavesTheTreeThroughALoop) {
    struct Case {
        const char* name;
        const char* loopsTo;  // the directory UP leads back to
    };
    for (const Case& test : {Case{"to the parent", "SUB"}, Case{"to itself", "DEEP"}}) {
        SCOPED_TRACE(test.name);
        nestedImage();
        std::uint32_t sub = clusterAt(at({"SUB        "}));
        std::uint32_t deep = clusterAt(at({"SUB        ", "DEEP       "}));
        std::uint32_t target = std::string(test.loopsTo) == "SUB" ? sub : deep;
        std::uint64_t up = at({"SUB        ", "DEEP       ", "UP         "});
        setFat(clusterAt(up), 0);  // UP's own cluster, which nothing names now
        setClusterAt(up, target);
        run("DELTREE /Y A:\\SUB\\DEEP");
        EXPECT_FALSE(shows("Cannot delete")) << screen();
        EXPECT_EQ(mtoolsTree(), (std::set<std::string>{"::/SUB/", "::/SUB/C.TXT", "::/SUB/D.TXT"}));
        EXPECT_EQ(mtoolsBytes("/SUB/C.TXT"), patterned(700, 1));
        EXPECT_TRUE(checkerFindsNothing());
    }
}

class ImageSpaceTest : public ImageFixture {};

// Files written at once fill the disk in the order they were opened: one opened later never
// leaves an earlier one without room, for its data or for the cluster its directory grows by.
TEST_F(ImageSpaceTest, PendingFilesTakeTheDiskInTheOrderOpened) {
    for (const char* directory : {"A:\\", "A:\\SUB\\"}) {
        std::string shown = std::string(directory) == "A:\\" ? "/" : "/SUB/";
        SCOPED_TRACE(directory);
        mkfsImage();
        putDirectory("/SUB");
        for (int index = 0; index < 14; ++index)  // SUB's cluster holds one entry more
            putFile("/SUB/F" + std::to_string(index) + ".TXT", "f");
        startDos();
        std::string first = std::string(directory) + "FIRST.DAT";
        std::unique_ptr<dos::PendingFile> early =
            dos().openPendingFile(first, dos::ExistingFile::Refuse);
        std::unique_ptr<dos::PendingFile> late =
            dos().openPendingFile(std::string(directory) + "LATE.DAT", dos::ExistingFile::Refuse);
        std::uint64_t free = dos().diskSpace(dos::DriveA).freeBytes;
        late->file().write(patterned(free - 512, 3));  // all but one cluster
        std::string bytes = patterned(1024, 4);        // the disk holds this, with two more
        early->file().write(bytes);
        early->commit();
        EXPECT_EQ(failureOf([&] { late->commit(); }), 25);
        late.reset();
        early.reset();
        EXPECT_EQ(mtoolsBytes(shown + "FIRST.DAT"), bytes);
        EXPECT_TRUE(checkerFindsNothing());
    }
}

TEST_F(ImageSpaceTest, ACopyOfManyFilesFillsTheDisk) {
    mkfsImage();
    for (int index = 1; index <= 150; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "c/TEN/t%03d.dat", index);
        tree.file(name, patterned(10240, static_cast<unsigned>(index)));
    }
    run("COPY C:\\TEN\\*.* A:\\");
    EXPECT_TRUE(shows("Insufficient disk space - A:\\t143.dat not copied")) << screen();
    EXPECT_TRUE(shows("142 file(s) copied")) << screen();
    EXPECT_EQ(mtoolsTree().size(), 142u);
    EXPECT_EQ(mtoolsBytes("/T142.DAT"), patterned(10240, 142));
    EXPECT_TRUE(checkerFindsNothing());
}

}  // namespace
}  // namespace quorvex::testing
