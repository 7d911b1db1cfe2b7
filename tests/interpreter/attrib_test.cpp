// ATTRIB on the system drive, run through the interpreter: the letter columns, read-only as
// the host's write permission, hidden, system and archive kept in user.DOSATTRIB.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>
#include <string>

#include "interpreter/interpreter_fixture.h"

namespace quorvex::testing {
namespace {

class AttribTest : public InterpreterTest {};

// Looks at the owner's write bit alone, so write permission for the group or others does not
// count. The path must exist: for a missing one status() gives perms::unknown, which has that bit
// set.
bool writable(const std::filesystem::path& path) {
    return (std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write) !=
           std::filesystem::perms::none;
}

// Finds out by setting a real attribute. Flags of 0 create or replace it, so a second probe of the
// same file works too, and the name differs from the one ATTRIB keeps its bits under.
bool keepsExtendedAttributes(const std::filesystem::path& path) {
    return setxattr(path.c_str(), "user.quorvex-test", "1", 1, 0) == 0;
}

TEST_F(AttribTest, ShowsEachMatchInLetterColumnsThenItsPath) {
    tree.file("DOCS/A.TXT", "a");
    tree.file("DOCS/B.DAT", "b");
    tree.file("DOCS/.secret", "s");
    tree.directory("DOCS/SUB");
    struct Case {
        const char* line;
        std::vector<std::string> rows;
    };
    // The pattern row shows two rules at once: a host name with a leading dot is listed as hidden
    // under a short name, and the directory SUB is left out.
    const Case cases[] = {
        {"ATTRIB DOCS\\A.TXT", {"A          C:\\DOCS\\A.TXT"}},
        {"ATTRIB DOCS\\*.*",
         {"A          C:\\DOCS\\A.TXT", "A          C:\\DOCS\\B.DAT",
          "A   H      C:\\DOCS\\SECRET~1"}},
        {"ATTRIB DOCS\\*.XYZ", {"File not found - DOCS\\*.XYZ"}},
        {"ATTRIB +Q DOCS\\A.TXT", {"Invalid switch - +Q"}},
        {"ATTRIB DOCS\\A.TXT DOCS\\B.DAT", {"Too many parameters - DOCS\\B.DAT"}},
    };
    for (const Case& test : cases) {
        run(test.line);
        std::vector<std::string> expected = test.rows;
        // One blank row is expected after the last match, so an extra line fails the case: for *.*
        // rows 1 to 4 are read, and SUB would turn up in row 4.
        expected.push_back("");
        EXPECT_EQ(rows(1, static_cast<int>(expected.size())), expected) << test.line << screen();
    }
}

TEST_F(AttribTest, ReadOnlyIsTheHostsWritePermissionInEitherCase) {
    auto a = tree.file("A.TXT", "a");
    for (const char* on : {"+r", "+R"}) {
        run(std::string("ATTRIB ") + on + " A.TXT");
        EXPECT_EQ(row(1), "") << screen();  // setting says nothing
        EXPECT_FALSE(writable(a)) << on;
        run("ATTRIB A.TXT");
        EXPECT_EQ(row(1), "A    R     C:\\A.TXT");
        run("ATTRIB -r A.TXT");
        EXPECT_TRUE(writable(a));
    }
    // The loop has already left the file writable, so this clears an attribute that is not set,
    // which must be just as silent.
    run("ATTRIB -R A.TXT");
    EXPECT_EQ(row(1), "");
    run("ATTRIB A.TXT");
    EXPECT_EQ(row(1), "A          C:\\A.TXT");
}

TEST_F(AttribTest, HiddenSystemAndArchiveAreKeptWhereTheHostCanKeepThem) {
    auto a = tree.file("A.TXT", "a");
    // The test depends on the file system under the temporary tree taking user attributes; where
    // it does not, there is nothing to check.
    if (!keepsExtendedAttributes(a)) GTEST_SKIP() << "no user extended attributes here";
    run("ATTRIB +H +S -A A.TXT");
    run("ATTRIB A.TXT");
    EXPECT_EQ(row(1), "   SH      C:\\A.TXT") << screen();
    char value[16] = {};
    // getxattr adds no terminator. Offering one byte less than the zeroed buffer keeps a final
    // zero for stoul.
    ASSERT_GT(getxattr(a.c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0);
    // The value is hexadecimal text: hidden 0x02 plus system 0x04 gives 0x06, with archive, 0x20,
    // cleared by -A.
    EXPECT_EQ(std::stoul(value, nullptr, 16), 0x06u);
    run("ATTRIB -H -S +A A.TXT");
    run("ATTRIB A.TXT");
    EXPECT_EQ(row(1), "A          C:\\A.TXT") << screen();
}

TEST_F(AttribTest, TheSystemDriveRefusesChanges) {
    run("ATTRIB +R Z:\\COMMAND.COM");
    // Asks only that the refusal says something; its wording is left open.
    EXPECT_NE(row(1), "") << screen();
    run("ATTRIB Z:\\COMMAND.COM");
    EXPECT_NE(row(1).find("Z:\\COMMAND.COM"), std::string::npos) << screen();
}

TEST_F(AttribTest, SubdirectoriesWithS) {
    tree.file("TOP.TXT", "t");
    tree.file("SUB/DEEP/LOW.TXT", "l");
    tree.file("SUB/OTHER.DAT", "o");
    run("ATTRIB *.TXT /S");
    EXPECT_TRUE(screenShows("C:\\TOP.TXT")) << screen();
    // SUB itself holds no .TXT file, so this also shows that a directory without a match is still
    // descended.
    EXPECT_TRUE(screenShows("C:\\SUB\\DEEP\\LOW.TXT")) << screen();
    EXPECT_FALSE(screenShows("OTHER.DAT")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
