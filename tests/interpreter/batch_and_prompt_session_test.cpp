// Batch files and the interactive prompt.
#include "interpreter/interpreter_fixture.h"

namespace quorvex::testing {
namespace {

using SessionTest = InterpreterTest;

TEST_F(SessionTest, BatchFileWithParametersCallAndGoto) {
    tree.file("GO.BAT",
              "@ECHO OFF\r\n"
              "ECHO first %1\r\n"
              "CALL SUB.BAT inner\r\n"
              "GOTO skip\r\n"
              "ECHO skipped\r\n"
              ":skip\r\n"
              "ECHO back %2 100%%\r\n");
    tree.file("SUB.BAT", "ECHO sub %1\n");
    run("GO one two");
    EXPECT_EQ(rows(1, 4), (std::vector<std::string>{"first one", "sub inner", "back two 100%", ""}))
        << screen();
    // ECHO OFF ends with the batch file.
    run("ECHO");
    EXPECT_EQ(row(1), "ECHO is on");
}

// The conditions a batch file tests, each line's outcome shown; a REM line and a PAUSE (which
// takes the key typed ahead) show nothing of their own but PAUSE's message.
TEST_F(SessionTest, BatchConditionsShiftRemAndPause) {
    tree.file("THERE.TXT");
    tree.file("TEST.BAT",
              "@ECHO OFF\r\n"
              "REM nothing to see\r\n"
              "IF EXIST THERE.TXT ECHO there\r\n"
              "IF EXIST MISSING.TXT ECHO missing\r\n"
              "IF NOT EXIST MISSING.TXT ECHO not missing\r\n"
              "IF EXIST T*.TXT ECHO pattern\r\n"
              "IF \"%1\"==\"one\" ECHO first is one\r\n"
              "IF %2==one ECHO second is one\r\n"
              "IF \"%3\"==\"\" ECHO no third\r\n"
              "IF ERRORLEVEL 0 ECHO level 0\r\n"
              "IF ERRORLEVEL 1 ECHO level 1\r\n"
              "IF not errorlevel 1 ECHO below 1\r\n"
              "IF %1 ECHO bad\r\n"
              "SHIFT\r\n"
              "ECHO now %0 %1\r\n"
              "PAUSE\r\n"
              "ECHO done\r\n");
    script.key('x');
    run("TEST one ONE");
    EXPECT_EQ(rows(1, 11),
              (std::vector<std::string>{"there", "not missing", "pattern", "first is one",
                                        "no third", "level 0", "below 1", "Syntax error",
                                        "now one ONE", "Press any key to continue . . .", "done"}))
        << screen();
}

TEST_F(SessionTest, BatchLinesAreShownWithThePromptWhileEchoIsOn) {
    tree.file("SHOW.BAT", "ECHO hi\n@ECHO quiet\n");
    run("SHOW.BAT");
    EXPECT_EQ(rows(1, 5), (std::vector<std::string>{"", "C:\\>ECHO hi", "hi", "quiet", ""}))
        << screen();
}

TEST_F(SessionTest, ChainingAndSelfCallingBatchFilesEnd) {
    tree.file("FIRST.BAT", "@ECHO one\n@SECOND\n@ECHO never\n");
    tree.file("SECOND.BAT", "@ECHO two\n");
    run("FIRST");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"one", "two", ""})) << screen();

    tree.file("SELF.BAT", "@CALL SELF\n");
    run("SELF");
    EXPECT_TRUE(screenShows("Batch files nested too deeply")) << screen();
}

TEST_F(SessionTest, InteractivePromptUntilExit) {
    script.type("ECHO hxi").key('\b').key('\b').type("i\r").type("cd \\DOCS\r").type("exit\r");
    tree.directory("DOCS");
    commandInterpreterMain(machine(), "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(rows(1, 6), (std::vector<std::string>{"C:\\>ECHO hi", "hi", "", "C:\\>cd \\DOCS", "",
                                                    "C:\\DOCS>exit"}))
        << screen();
}

TEST_F(SessionTest, InteractiveEscapeStartsTheLineAgain) {
    script.type("ECHO wrong").key('\x1b').type("ECHO right\r").type("EXIT\r");
    commandInterpreterMain(machine(), "");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"C:\\>ECHO wrong\\", "ECHO right", "right"}))
        << screen();
}

TEST_F(SessionTest, ClosingTheFrontEndEndsTheInterpreter) {
    script.type("ECHO x").close();
    EXPECT_THROW(commandInterpreterMain(machine(), ""), FrontendClosed);
}

}  // namespace
}  // namespace quorvex::testing
