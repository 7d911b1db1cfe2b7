// LABEL on images of each FAT type: the root's label entry and the boot sector's field (and
// FAT32's backup of it) kept in step, as mtools, fsck.fat and VOL read them.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

class LabelTest : public ImageFixture {
  protected:
    std::string bootBytes(std::uint64_t at, std::size_t count) {
        return hostBytes(image).substr(at, count);
    }
    // What mdir says of the label: "is NAME" or "has no label".
    std::string mtoolsLabel() {
        std::string listed = mtools("mdir").output;
        std::size_t at = listed.find("Volume in drive : ");
        if (at == std::string::npos) return listed;
        std::size_t end = listed.find('\n', at);
        std::string label = listed.substr(at + 18, end - at - 18);
        return label.substr(0, label.find_last_not_of(' ') + 1);
    }
};

TEST_F(LabelTest, SetReplaceAndRemoveOnEachFatType) {
    struct Case {
        const char* made;         // the image, as mtools or mkfs.fat makes it
        std::size_t bootLabelAt;  // of the boot sector's label field
        std::uint64_t backupAt;   // of FAT32's backup boot sector; 0 without one
    };
    const Case cases[] = {
        {"mformat -C -f 1440 -i %s ::", 43, 0},  // no label at all
        {"mkfs.fat -C -F 16 -n OLDLABEL %s 20000", 43, 0},
        {"mkfs.fat -C -F 32 -s 1 -n OLDLABEL %s 40000", 71, 6 * 512},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.made);
        std::filesystem::remove(image);
        std::string command = test.made;
        command.replace(command.find("%s"), 2, shellWord(image.string()));
        ASSERT_EQ(hostRun(tree.root(), "MTOOLS_SKIP_CHECK=1 " + command).status, 0);
        machine.reset();

        run("LABEL A:new disk");
        run("VOL A:");
        EXPECT_TRUE(shows("Volume in drive A is NEW DISK")) << screen();
        EXPECT_EQ(mtoolsLabel(), "is NEW DISK");
        EXPECT_EQ(bootBytes(test.bootLabelAt, 11), "NEW DISK   ");
        if (test.backupAt != 0) {
            EXPECT_EQ(bootBytes(test.backupAt + test.bootLabelAt, 11), "NEW DISK   ");
        }
        EXPECT_TRUE(checkerFindsNothing());

        // Asked, with nothing typed: the label goes once the user says so.
        script.type("\ry");
        run("LABEL A:");
        EXPECT_TRUE(shows("Volume in drive A is NEW DISK")) << screen();
        EXPECT_TRUE(shows("Delete current volume label (Y/N)? y")) << screen();
        run("VOL A:");
        EXPECT_TRUE(shows("Volume in drive A has no label")) << screen();
        EXPECT_EQ(mtoolsLabel(), "has no label");
        EXPECT_EQ(bootBytes(test.bootLabelAt, 11), "NO NAME    ");
        EXPECT_TRUE(checkerFindsNothing());

        // Typed at the question; a character no label may have is asked again.
        script.type("A*B\rTYPED\r");
        run("LABEL A:");
        EXPECT_TRUE(shows("Invalid characters in volume label")) << screen();
        EXPECT_EQ(mtoolsLabel(), "is TYPED");
        EXPECT_TRUE(checkerFindsNothing());
        EXPECT_TRUE(script.finished());
    }
}

TEST_F(LabelTest, RefusalsChangeNothing) {
    blankImage("-f 1440 -v KEPT");
    std::string before = hostBytes(image);
    script.type(" ");
    run("LABEL A:bad*name");
    EXPECT_TRUE(shows("Invalid characters in volume label")) << screen();
    // Enter at the question, and "n" to keeping the label.
    script.type("\rn");
    run("LABEL A:");
    EXPECT_TRUE(shows("Delete current volume label (Y/N)? n")) << screen();
    EXPECT_TRUE(hostBytes(image) == before);

    script.type(" ");
    run("LABEL C:");
    EXPECT_TRUE(shows("Volume in drive C has no label")) << screen();
    EXPECT_TRUE(shows("Drive C: is a directory of this computer: it keeps no volume label."));
    script.type(" ");
    run("LABEL Q:X");
    EXPECT_TRUE(shows("Invalid drive specification")) << screen();
    run("LABEL /?");
    EXPECT_TRUE(shows("LABEL: Shows, sets or removes a disk's volume label.")) << screen();
    EXPECT_TRUE(script.finished());
}

}  // namespace
}  // namespace quorvex::testing
