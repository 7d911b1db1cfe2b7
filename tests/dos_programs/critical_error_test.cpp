// A DOS program's call on the empty drive A: meets the critical error: DOS asks "Abort,
// Retry, Fail?" and does what the answer says, or the program's own INT 24h handler answers.
#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, AnEmptyDriveAsksAbortRetryFailAndEachAnswerIsDone) {
    install("floppy");
    tree.file("GO.BAT", "@FLOPPY\r\n@IF ERRORLEVEL 83 ECHO failed\r\n");
    script.key('r', 10).key('f', 10);
    run("GO");
    EXPECT_EQ(rows(1, 6),
              (std::vector<std::string>{"", "Not ready reading drive A", "Abort, Retry, Fail?R", "",
                                        "Not ready reading drive A", "Abort, Retry, Fail?F"}))
        << screen();
    EXPECT_TRUE(screenShows("failed")) << screen();

    script.key('a', 10);
    tree.file("GO.BAT", "@FLOPPY\r\n@ECHO goes on\r\n");
    run("GO");
    EXPECT_TRUE(screenShows("Abort, Retry, Fail?A")) << screen();
    EXPECT_TRUE(screenShows("goes on")) << screen();
}

TEST_F(DosProgramTest, AProgramsOwnCriticalErrorHandlerAnswersForIt) {
    EXPECT_EQ(runProgram("floppy", "H"), 0x53);
    EXPECT_TRUE(screenShows("asked: drive A, error 2")) << screen();
    EXPECT_FALSE(screenShows("Abort")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
