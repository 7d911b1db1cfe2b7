// A DOS program starts children through EXEC: DOS programs, batch files, host programs and
// the interpreter; their exit codes reach it through 4Dh and, from it, ERRORLEVEL.
#include <filesystem>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, ExecRunsEveryKindOfChildAndGivesBackItsExitCode) {
    install("parent");
    install("hello");
    install("tail");
    tree.file("CHILD.BAT", "@ECHO in the batch file %1\r\n");
    tree.file("FIVE", "#!/bin/sh\nexit 5\n");
    std::filesystem::permissions(tree.root() / "FIVE", std::filesystem::perms::owner_all);
    struct Case {
        const char* line;
        const char* shows;
        int code;
    };
    const Case cases[] = {
        {"C:\\HELLO.COM", "Hello from DOS", 7},
        {"C:\\TAIL.COM  two  words", "[  two  words]", 12},
        {"C:\\CHILD.BAT one", "in the batch file one", 0},
        {"Z:\\COMMAND.COM /C HELLO", "Hello from DOS", 7},
        {"C:\\FIVE", "ended 0", 5},
        {"C:\\NONE.COM", "", 102},
    };
    // The screen a host program runs on, so that what came before it stays.
    video().setMode(pc::VideoMode::Text80x25);
    for (const Case& c : cases) {
        tree.file("GO.BAT", std::string("@PARENT ") + c.line + "\r\n@ECHO code\r\n");
        run("GO");
        EXPECT_TRUE(screenShows(c.shows)) << c.line << "\n" << screen();
        install("parent");
        EXPECT_EQ(runProgram("parent", std::string(" ") + c.line), c.code) << c.line << "\n"
                                                                           << screen();
    }
}

// The exit code goes to ERRORLEVEL, which IF ERRORLEVEL reads in a batch file.
TEST_F(DosProgramTest, AGrandchildsExitCodeReachesIfErrorlevel) {
    install("parent");
    install("hello");
    tree.file("GO.BAT",
              "@PARENT C:\\HELLO.COM\r\n"
              "@IF ERRORLEVEL 8 GOTO high\r\n@IF ERRORLEVEL 7 ECHO seven\r\n@GOTO end\r\n"
              ":high\r\n@ECHO too high\r\n:end\r\n");
    run("GO");
    EXPECT_TRUE(screenShows("ended 0")) << screen();
    EXPECT_TRUE(screenShows("seven")) << screen();
    EXPECT_FALSE(screenShows("too high")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
