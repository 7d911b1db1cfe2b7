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

// Its DOS output follows the interpreter's redirection; what it writes through the BIOS or
// into video memory stays on the screen.
TEST_F(DosProgramTest, RedirectionTakesItsDosOutputAndLeavesTheScreensToIt) {
    install("hello");
    video().setMode(pc::VideoMode::Text80x25);
    run("HELLO > OUT.TXT");
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "Hello from DOS\r\n");
    EXPECT_EQ(video().cell(1, 1).character, 'T') << screen();
    EXPECT_EQ(video().cell(3, 1), (pc::Cell{'X', 0x1E})) << screen();
}

// What a program's start-up finds when it checks the CPU: a 386 in real mode, no coprocessor.
TEST_F(DosProgramTest, TheCpuChecksOfAProgramFindA386InRealModeWithNoCoprocessor) {
    EXPECT_EQ(runProgram("checks"), 0);
}

// A program in C through bcc's runtime: long arithmetic, recursion, the exit code of main.
// Its start-up asks DOS for version 2 or later and sizes its memory block (4Ah).
TEST_F(DosProgramTest, AProgramInCRunsThroughItsRuntime) {
    if (runProgram("dosver") < 2) GTEST_SKIP() << "the kernel reports no DOS version yet";
    EXPECT_EQ(runProgram("factorial"), 3628800 % 251) << screen();
}

// The command tail is the rest of the line after the program's name, as DOS gives it, with
// the two FCBs parsed from its first words; redirection is not part of it.
TEST_F(DosProgramTest, TheCommandTailIsTheRestOfTheLineAsTyped) {
    install("tail");
    struct Case {
        const char* line;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"TAIL", {"[]", ""}},
        {"TAIL a b", {"[ a b]", "A           B"}},
        {"TAIL   x.txt", {"[   x.txt]", "X       TXT"}},
        {"TAIL/X", {"[/X]", ""}},
    };
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(rows(1, 2), c.shown) << c.line << "\n" << screen();
    }
    run("TAIL a <NUL >OUT.TXT");
    std::string shown = hostBytes(tree.root() / "OUT.TXT");
    EXPECT_EQ(shown.substr(0, 3), "[ a") << shown;
    EXPECT_EQ(shown.find_first_of("<>"), std::string::npos) << shown;
}

// The interpreter's redirection of input and output reaches the program's handles 0 and 1;
// handle 2 stays the console.
TEST_F(DosProgramTest, RedirectedInputAndOutputReachTheProgramsHandles) {
    install("upper");
    tree.file("IN.TXT", "first line\r\nsecond\r\n");
    run("UPPER < IN.TXT > OUT.TXT");
    EXPECT_EQ(row(1), "input: file") << screen();
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "FIRST LINE\r\nSECOND\r\n");

    // What is typed shows on the screen, and only the program's output goes to the file.
    script.type("typed\r\x1A\r", 10);
    run("UPPER > OUT.TXT");
    EXPECT_EQ(rows(1, 2), (std::vector<std::string>{"input: device", "typed"})) << screen();
    EXPECT_EQ(hostBytes(tree.root() / "OUT.TXT"), "TYPED\r\n");
}

}  // namespace
}  // namespace quorvex::testing
