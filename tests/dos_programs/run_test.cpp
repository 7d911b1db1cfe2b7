// Running DOS machine code from the interpreter: output through DOS and the BIOS, video
// memory, exit codes.
#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, AComPrintsThroughDosAndTheBiosAndWritesVideoMemory) {
    install("hello");
    tree.file("CHECK.BAT",
              "@HELLO\r\n@IF ERRORLEVEL 8 ECHO eight\r\n@IF ERRORLEVEL 7 ECHO seven\r\n");
    run("CHECK");
    EXPECT_EQ(row(1), "Hello from DOS") << screen();
    EXPECT_EQ(video().cell(2, 1).character, 'T') << screen();
    EXPECT_EQ(video().cell(3, 1), (pc::Cell{'X', 0x1E})) << screen();
    EXPECT_TRUE(screenShows("seven")) << screen();
    EXPECT_FALSE(screenShows("eight")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
