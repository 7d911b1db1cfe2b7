// Batch files and the interactive prompt.
#include "interpreter/interpreter_fixture.h"

namespace quorvex::testing {
namespace {

using SessionTest = InterpreterTest;

// Drives the interpreter in two ways and compares screen rows, counted from 1. Batch files are
// started by run with a single command line. Prompt sessions call commandInterpreterMain, which
// reads keys queued in script beforehand, so the whole session must be typed before the call. A
// session ends by EXIT or by closing the front end; without either the call would still be waiting
// for keys.
TEST_F(SessionTest, BatchFileWithParametersCallAndGoto) {
    tree.file("GO.BAT",
              "@ECHO OFF\r\n"
              "ECHO first %1\r\n"
              "CALL SUB.BAT inner\r\n"
              "GOTO skip\r\n"
              "ECHO skipped\r\n"
              ":skip\r\n"
              "ECHO back %2 100%%\r\n");
    // Has no ECHO OFF of its own and ends its line with a bare line feed: the echo state carries
    // over from the caller, and both line endings are accepted.
    tree.file("SUB.BAT", "ECHO sub %1\n");
    run("GO one two");
    // After CALL the caller's own parameters are back, so %2 is still "two" although SUB.BAT had
    // only "inner". The doubled percent sign prints as one.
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
    // With "one ONE", %2==one fails because the comparison minds case. ERRORLEVEL n means n or
    // more, so at level 0 the test for 0 holds and the one for 1 does not. "IF %1 ECHO bad" has no
    // condition and is a syntax error, yet the lines after it still run. SHIFT moves "one" into %0
    // and "ONE" into %1.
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
    // A shown line is preceded by an empty row and the prompt; the line starting with @ adds
    // neither, so "quiet" follows "hi" directly.
    EXPECT_EQ(rows(1, 5), (std::vector<std::string>{"", "C:\\>ECHO hi", "hi", "quiet", ""}))
        << screen();
}

TEST_F(SessionTest, ChainingAndSelfCallingBatchFilesEnd) {
    // SECOND is started without CALL, so control does not come back and "never" is not printed.
    tree.file("FIRST.BAT", "@ECHO one\n@SECOND\n@ECHO never\n");
    tree.file("SECOND.BAT", "@ECHO two\n");
    run("FIRST");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"one", "two", ""})) << screen();

    // CALL does come back, so each round nests one deeper; only the depth limit ends it.
    tree.file("SELF.BAT", "@CALL SELF\n");
    run("SELF");
    EXPECT_TRUE(screenShows("Batch files nested too deeply")) << screen();
}

TEST_F(SessionTest, InteractivePromptUntilExit) {
    // The two backspaces take "i" and "x" off "ECHO hxi", and the "i" typed next makes it "ECHO
    // hi".
    script.type("ECHO hxi").key('\b').key('\b').type("i\r").type("cd \\DOCS\r").type("exit\r");
    tree.directory("DOCS");
    commandInterpreterMain(machine(), "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(rows(1, 6), (std::vector<std::string>{"C:\\>ECHO hi", "hi", "", "C:\\>cd \\DOCS", "",
                                                    "C:\\DOCS>exit"}))
        << screen();
}

TEST_F(SessionTest, TheLineIsEditedAtTheCursor) {
    const std::string left = pc::extendedKey(pc::scan::Left),
                      right = pc::extendedKey(pc::scan::Right),
                      home = pc::extendedKey(pc::scan::Home), end = pc::extendedKey(pc::scan::End),
                      del = pc::extendedKey(pc::scan::Delete),
                      insert = pc::extendedKey(pc::scan::Insert);
    // Traced for the fourth case: two steps left from the end of "ECHO hix" put the cursor after
    // "h", backspace removes it, and "!" goes in at the end, giving "ECHO ix!". In the fifth,
    // Insert turns on overwriting, so "XY" replaces "bc".
    struct Case {
        std::vector<std::string> keys;  // before Enter
        const char* shown;              // the line as it stands on the screen after the prompt
        const char* ran;                // what the echo printed
    };
    const Case cases[] = {
        {{"ECHO wrld", left, left, left, "o"}, "ECHO world", "world"},
        {{"CHO hi", home, "E"}, "ECHO hi", "hi"},
        {{"ECHO xhi", home, right, right, right, right, right, del}, "ECHO hi", "hi"},
        {{"ECHO hix", left, left, "\b", end, "!"}, "ECHO ix!", "ix!"},
        {{"ECHO abc", left, left, insert, "XY"}, "ECHO aXY", "aXY"},
        {{"ECHO long line", home, del, del, del, del, del}, "long line", ""},
    };
    for (const Case& test : cases) {
        video().clear();
        video().setCursor(1, 1);
        for (const std::string& key : test.keys) {
            // An extended key is a zero byte and a scan code that must arrive as one key; typing
            // it as text would split it in two.
            if (key.size() == 2 && key.front() == '\0')
                script.key(key);
            else
                script.type(key);
        }
        script.type("\r").type("EXIT\r");
        commandInterpreterMain(machine(), "");
        EXPECT_EQ(row(1), std::string("C:\\>") + test.shown) << screen();
        // "long line" is not a command of this test's making, so what it prints is left unchecked.
        if (*test.ran) {
            EXPECT_EQ(row(2), test.ran) << screen();
        }
    }
}

TEST_F(SessionTest, UpAndDownStepThroughTheLinesTypedBefore) {
    const std::string up = pc::extendedKey(pc::scan::Up), down = pc::extendedKey(pc::scan::Down);
    script.type("ECHO one\r").type("ECHO two\r").type("ECHO two\r");
    // Up twice: "ECHO one" (a repeated line is kept once); Down: "ECHO two"; Down: empty.
    script.key(up).key(up).type("\r");
    // The recalled "ECHO one" was added as the newest line, so Up gives one, two, one, and Down
    // goes back to "ECHO two".
    script.key(up).key(up).key(up).key(down).type("\r");
    script.key(up).key(down).type("ECHO three\r");
    // Up replaces a half-typed line; the shorter "ECHO three" must also wipe the rest of the
    // longer one from the screen.
    script.type("ECHO a long line to be replaced").key(up).type("\r").type("EXIT\r");
    commandInterpreterMain(machine(), "");
    // The first three commands fill rows 1 to 9, three rows each: prompt line, output, empty row.
    EXPECT_EQ(rows(10, 20), (std::vector<std::string>{"C:\\>ECHO one", "one", "", "C:\\>ECHO two",
                                                      "two", "", "C:\\>ECHO three", "three", "",
                                                      "C:\\>ECHO three", "three"}))
        << screen();
}

// The history outlives the interpreter that took it: the next one started recalls its lines,
// and F1 and F3 copy from the last line typed.
TEST_F(SessionTest, TheLastLineAndTheHistoryOutliveTheInterpreter) {
    const std::string up = pc::extendedKey(pc::scan::Up), f1 = pc::extendedKey(59),
                      f3 = pc::extendedKey(61), left = pc::extendedKey(pc::scan::Left);
    tree.file("REPORT.TXT", "r");
    tree.file("README.TXT", "r");
    tree.directory("My Documents");
    script.type("ECHO alpha\rEXIT\r");
    commandInterpreterMain(machine(), "");
    video().clear();
    video().setCursor(1, 1);
    // The newest line is the EXIT that ended the first session, so the second Up reaches "ECHO
    // alpha".
    script.key(up).key(up).type("\rEXIT\r");
    commandInterpreterMain(machine(), "");
    EXPECT_EQ(rows(1, 2), (std::vector<std::string>{"C:\\>ECHO alpha", "alpha"})) << screen();
    struct Case {
        std::vector<std::string> keys;  // before Enter
        const char* shown;              // the line as it stands on the screen after the prompt
    };
    // F3 copies from the column already reached: "ECHO be" is 7 characters, so "pha" is added. Tab
    // goes through the matches in name order, README.TXT first though REPORT.TXT was made first,
    // then starts over; a name with a space is quoted, and no match leaves the line alone.
    const Case cases[] = {
        {{f3}, "ECHO alpha"},
        {{f1, f1, f1}, "ECH"},
        {{"ECHO be", f3}, "ECHO bepha"},
        {{"ECHO ", f3, left, left, "X"}, "ECHO alpXha"},
        {{"TYPE re", "\t"}, "TYPE README.TXT"},
        {{"TYPE re", "\t", "\t"}, "TYPE REPORT.TXT"},
        {{"TYPE re", "\t", "\t", "\t"}, "TYPE README.TXT"},
        {{"CD my", "\t"}, "CD \"My Documents\""},
        {{"ECHO zz", "\t"}, "ECHO zz"},
    };
    for (const Case& test : cases) {
        video().clear();
        video().setCursor(1, 1);
        // Typed anew each round, since the last line of the round before was EXIT and F1 and F3
        // would copy from that.
        script.type("ECHO alpha\r");
        for (const std::string& key : test.keys) {
            if (key.size() == 2 && key.front() == '\0')
                script.key(key);
            else
                script.type(key);
        }
        // Escape gives the line up, marking its end with a backslash, so the completed commands
        // are shown but not run.
        script.key('\x1b').type("EXIT\r");
        commandInterpreterMain(machine(), "");
        EXPECT_EQ(row(4), std::string("C:\\>") + test.shown + "\\") << screen();
    }
}

TEST_F(SessionTest, ALineWrappedAtTheBottomIsEditedWhereItScrolledTo) {
    const std::string as(70, 'a'), bs(10, 'b');
    // The prompt and line take 4 + 85 = 89 columns of 80, so typing on the bottom row scrolls the
    // screen up by one. Home and the redraw after "Z" must use the row the line moved to, or they
    // would change the wrong one.
    video().setCursor(60, 1);
    script.type("ECHO " + as + bs).key(pc::extendedKey(pc::scan::Home));
    for (int step = 0; step < 5; ++step) script.key(pc::extendedKey(pc::scan::Right));
    script.type("Z\r").type("EXIT\r");
    commandInterpreterMain(machine(), "");
    EXPECT_EQ(rows(54, 57),
              (std::vector<std::string>{"C:\\>ECHO Z" + as, bs, "Z" + as + bs.substr(0, 9), "b"}))
        << screen();
}

TEST_F(SessionTest, InteractiveEscapeStartsTheLineAgain) {
    // The fresh line starts on the next row without a new prompt, and only "ECHO right" is run.
    script.type("ECHO wrong").key('\x1b').type("ECHO right\r").type("EXIT\r");
    commandInterpreterMain(machine(), "");
    EXPECT_EQ(rows(1, 3), (std::vector<std::string>{"C:\\>ECHO wrong\\", "ECHO right", "right"}))
        << screen();
}

TEST_F(SessionTest, ClosingTheFrontEndEndsTheInterpreter) {
    // No Enter follows: the closing must break into the wait for the next key, and the exception
    // must leave the interpreter uncaught.
    script.type("ECHO x").close();
    EXPECT_THROW(commandInterpreterMain(machine(), ""), FrontendClosed);
}

}  // namespace
}  // namespace quorvex::testing
