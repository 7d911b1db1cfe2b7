// Memory blocks and the environment as a DOS program finds them.
#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, AProgramSizesTakesAndFreesMemoryAndReadsItsEnvironment) {
    install("memenv");
    tree.file("GO.BAT", "@SET FOO=bar\r\n@C:\\MEMENV\r\n@IF ERRORLEVEL 1 ECHO failed\r\n");
    run("GO");
    EXPECT_TRUE(screenShows("COMSPEC=Z:\\COMMAND.COM")) << screen();
    EXPECT_TRUE(screenShows("PATH=")) << screen();
    EXPECT_TRUE(screenShows("FOO=bar")) << screen();
    EXPECT_TRUE(screenShows("path: C:\\MEMENV.COM")) << screen();
    EXPECT_FALSE(screenShows("failed")) << screen();
}

// A program in C finds its words in argv, after argv[0] (which bcc's runtime makes of the
// program's path as it likes).
TEST_F(DosProgramTest, AProgramInCFindsItsArguments) {
    install("args");
    run("ARGS one  two");
    EXPECT_EQ(row(1), "argc 3") << screen();
    EXPECT_EQ(rows(3, 4), (std::vector<std::string>{"[one]", "[two]"})) << screen();
}

}  // namespace
}  // namespace quorvex::testing
