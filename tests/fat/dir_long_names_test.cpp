// Plain DIR names each entry's long name at the right on every drive kind; DIR /W, which the
// shell reads back, keeps its short names alone.
#include <gtest/gtest.h>

#include "fat/image_fixture.h"

namespace quorvex::testing {
namespace {

class DirLongNamesTest : public ImageFixture {};

TEST_F(DirLongNamesTest, EachDriveKindShowsTheLongNameAtTheRight) {
    blankImage();
    putFile("/Image Letter.txt", "on the image");
    putDirectory("/Long Directory Name");
    tree.file("c/Host Letter.txt", "on the host");
    struct Case {
        const char* line;
        const char* shortPart;  // the line's start: name, extension and size or <DIR>
        const char* longName;   // at column 45
    };
    const Case cases[] = {
        {"DIR C:\\", "HOSTLE~1 TXT            11 ", "Host Letter.txt"},
        {"DIR A:\\", "IMAGEL~1 TXT            12 ", "Image Letter.txt"},
        {"DIR A:\\", "LONGDI~1        <DIR>      ", "Long Directory Name"},
        {"DIR Z:\\", "COMMAND  COM", "COMMAND.COM"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        run(test.line);
        bool found = false;
        for (int row = 1; row <= machine->video().rows(); ++row) {
            std::string text = trimmedRow(machine->video(), row);
            if (text.rfind(test.shortPart, 0) != 0) continue;
            found = true;
            EXPECT_EQ(text.substr(44), test.longName) << text;
        }
        EXPECT_TRUE(found) << screen();
    }
    run("DIR /W A:\\");
    EXPECT_TRUE(shows("IMAGEL~1.TXT   [LONGDI~1]")) << screen();
    EXPECT_FALSE(shows("Image Letter.txt")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
