// A program that faults, or never ends, ends alone: the library's host traps become the
// program's INT 0, an instruction no CPU has ends it with a line, and Ctrl+C stops a program
// that never calls DOS again. The interpreter goes on after each.
#include <string>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

// Each way of dividing that traps: on the host (AAM 0, the IDIV overflows) or in the library.
const char* const DivideCases[] = {"A", "W", "D", "B", "Z"};

TEST_F(DosProgramTest, EveryDivideErrorReachesTheProgramsOwnHandlerAtTheDivide) {
    install("divide");
    for (std::string which : DivideCases) {
        tree.file("CHECK.BAT", "@DIVIDE " + which + "H\r\n@IF ERRORLEVEL 3 ECHO three\r\n");
        run("CHECK");
        EXPECT_EQ(rows(1, 2), (std::vector<std::string>{"caught at the divide", "three"}))
            << which << "\n"
            << screen();
    }
}

TEST_F(DosProgramTest, ADivideErrorWithNoHandlerEndsOnlyTheProgram) {
    install("divide");
    for (std::string which : DivideCases) {
        tree.file("CHECK.BAT", "@DIVIDE " + which + "\r\n@ECHO the interpreter goes on\r\n");
        run("CHECK");
        EXPECT_TRUE(screenShows("Divide overflow")) << which << "\n" << screen();
        EXPECT_FALSE(screenShows("no fault")) << which << "\n" << screen();
        EXPECT_TRUE(screenShows("the interpreter goes on")) << which << "\n" << screen();
    }
}

TEST_F(DosProgramTest, CoprocessorInstructionsArePassedOverAndAnInvalidOneEndsTheProgram) {
    install("invalid");
    tree.file("CHECK.BAT", "@INVALID\r\n@IF ERRORLEVEL 255 ECHO stopped\r\n");
    run("CHECK");
    // The segment is the one DOS loaded the program at.
    std::vector<std::string> shown = rows(1, 3);
    EXPECT_EQ(shown[0], "past the coprocessor") << screen();
    EXPECT_TRUE(shown[1].starts_with("Invalid instruction 0F FF 70 61 at ") &&
                shown[1].ends_with(":010D"))
        << screen();
    EXPECT_EQ(shown[2], "stopped") << screen();
}

TEST_F(DosProgramTest, CtrlCStopsAProgramThatNeverCallsDosAgain) {
    install("spin");
    for (std::string tail : {"C", "H"}) {
        script.key('\x03', 0);
        run("SPIN " + tail);
        EXPECT_EQ(rows(1, 2),
                  (std::vector<std::string>{
                      "spinning", "^C Program stopped: it made no DOS call after Ctrl+C"}))
            << tail << "\n"
            << screen();
    }
}

// Ctrl+C pressed while a program works waits for its next DOS call: there DOS's own INT 23h
// ends it, or the program's handler takes it and the call goes on. (One run a test: the
// scripted clock stands still while the program works.)
class CtrlCTest : public DosProgramTest {
  protected:
    std::vector<std::string> shownAfter(const std::string& tail) {
        install("ctrlc");
        tree.file("CHECK.BAT", "@CTRLC " + tail +
                                   "\r\n@IF ERRORLEVEL 3 ECHO  three\r\n"
                                   "@IF NOT ERRORLEVEL 3 ECHO ended\r\n");
        // While it polls the keyboard (10 ms a poll), after it hooked INT 23h.
        script.key('\x03', 50);
        run("CHECK");
        return rows(1, 3);
    }
};

TEST_F(CtrlCTest, DossOwnHandlerEndsTheProgramAtItsNextConsoleCall) {
    EXPECT_EQ(shownAfter(""), (std::vector<std::string>{"^C", "ended", ""})) << screen();
}

TEST_F(CtrlCTest, TheProgramsOwnHandlerTakesItAndTheCallGoesOn) {
    EXPECT_EQ(shownAfter("H"), (std::vector<std::string>{"^C", "caught", "x three"})) << screen();
}

// A program that writes over all of memory, the vector table included, and runs off into
// what it wrote harms only itself: Ctrl+C ends it and the next program runs as ever.
TEST_F(DosProgramTest, AProgramThatWritesOverAllOfMemoryHarmsNothingElse) {
    install("scribble");
    install("hello");
    script.key('\x03', 0);
    tree.file("BOTH.BAT", "@SCRIBBLE\r\n@CLS\r\n@HELLO\r\n");
    run("BOTH");
    EXPECT_EQ(row(1), "Hello from DOS") << screen();
}

// The window's close or a hangup: the program ends, and Quorvex after it.
TEST_F(DosProgramTest, AClosedFrontEndEndsAProgramThatNeverCallsDosAgain) {
    install("spin");
    script.close(0);
    EXPECT_THROW(run("SPIN C"), FrontendClosed);
    EXPECT_TRUE(screenShows("spinning")) << screen();
}

TEST_F(DosProgramTest, AProgramPastItsInstructionLimitIsStopped) {
    // The limit the fuzz targets run under, on a program that would spin for ever.
    install("spin");
    Machine& m = machine();
    dos::DosRunner runner(m);
    runner.limitInstructions(1000000);
    EXPECT_EQ(runner.run("C:\\SPIN.COM", " C"), 255);
    EXPECT_TRUE(screenShows("Program stopped: it ran too long")) << screen();
}

}  // namespace
}  // namespace quorvex::testing
