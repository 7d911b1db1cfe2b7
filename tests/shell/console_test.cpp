/*
 * Runs the console against a scripted front end: a test queues keys or moves a virtual clock,
 * calls the console, then checks the returned value together with the screen rows, the cursor or
 * the recorded tones. Keys have to be scripted before the call, because the call consumes them
 * while it runs. A new ShellFixture for each case keeps screen contents, clock and tones from
 * leaking into the next one.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "shell_fixture.h"
#include "support/screen_text.h"

namespace quorvex {
namespace {

using testing::ShellFixture;
using testing::trimmedRow;

// Typed as char so that it can be spliced into a key string, either with + or through the
// count-and-character constructor.
constexpr char Backspace = 8;

TEST(LineInput, TypedAnswersAndTheRowsTheyLeave) {
    struct Case {
        const char* name;
        std::string typed;
        std::string answer;
        std::vector<std::string> rows;  // from row 10 on
    };
    const Case cases[] = {
        {"blanks around", "  ABC  \r", "ABC", {"NAME?   ABC"}},
        {"empty", "\r", "", {"NAME?"}},
        {"quoted comma", "\"A,B\"\r", "A,B", {"NAME? \"A,B\""}},
        {"comma refused, asked again",
         "A,B\rC\r",
         "C",
         {"NAME? A,B", "Redo from start", "NAME? C"}},
        {"backspace removes one", std::string("AB") + Backspace + "C\r", "AC", {"NAME? AC"}},
        {"backspace on an empty line does nothing",
         std::string(1, Backspace) + "X\r",
         "X",
         {"NAME? X"}},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        fixture.shell.screen.moveCursor(10, 1);
        fixture.script.type(test.typed);
        EXPECT_EQ(fixture.shell.console.lineInputText("NAME", QuestionMark::With), test.answer)
            << test.name;
        // Ends one past the last expected row. For the refused comma that is 13: the first answer
        // stands on 10, the message on 11 and the repeated prompt on 12.
        int row = 10;
        for (const std::string& text : test.rows)
            EXPECT_EQ(trimmedRow(fixture.machine.video(), row++), text) << test.name;
        // A blank row here shows that nothing more was printed, such as one prompt too many.
        EXPECT_EQ(trimmedRow(fixture.machine.video(), row), "") << test.name;
        // The line is ended after Enter.
        EXPECT_EQ(fixture.machine.video().cursorRow(), row) << test.name;
        EXPECT_EQ(fixture.machine.video().cursorColumn(), 1) << test.name;
    }
}

TEST(LineInput, NumbersAndRefusedNumbers) {
    struct Case {
        std::string typed;
        double answer;
        int redos;
    };
    // An empty line counts as 0 without a redo. In the last case the comma and the quoted number
    // cost one redo each before -3 is taken.
    const Case cases[] = {
        {"42\r", 42, 0}, {"\r", 0, 0}, {"Q\r7\r", 7, 1}, {"1,2\r\"3\"\r-3\r", -3, 2}};
    for (const Case& test : cases) {
        ShellFixture fixture;
        fixture.shell.screen.moveCursor(1, 1);
        fixture.script.type(test.typed);
        EXPECT_EQ(fixture.shell.console.lineInputNumber("N", QuestionMark::With), test.answer)
            << test.typed;
        int redos = 0;
        // Ten rows are enough: two refusals fill five, three prompts with a message after each of
        // the first two. Each comparison adds 1 when true.
        for (int row = 1; row <= 10; ++row)
            redos += trimmedRow(fixture.machine.video(), row) == "Redo from start";
        EXPECT_EQ(redos, test.redos) << test.typed;
    }
}

TEST(LineInput, WithoutTheQuestionMarkTheTextFollowsThePrompt) {
    ShellFixture fixture;
    fixture.shell.screen.moveCursor(5, 1);
    fixture.script.type("*.EXE\r");
    EXPECT_EQ(fixture.shell.console.lineInputText("FILTER:", QuestionMark::Without), "*.EXE");
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 5), "FILTER:*.EXE");
}

TEST(LineInput, AnswersEchoInTheCurrentColourAndWrapWithoutFitting) {
    ShellFixture fixture;
    fixture.shell.screen.setColour(14);
    // From column 75 the prompt "PR? " takes columns 75 to 78, leaving 79 and 80 for A and B. The
    // other six letters go on at column 1 of the next row, and substr(74) starts at column 75
    // because strings count from 0.
    fixture.shell.screen.moveCursor(3, 75);
    fixture.script.type("ABCDEFGH\r");
    EXPECT_EQ(fixture.shell.console.lineInputText("PR", QuestionMark::With), "ABCDEFGH");
    EXPECT_EQ(testing::rowText(fixture.machine.video(), 3).substr(74), "PR? AB");
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 4), "CDEFGH");
    EXPECT_EQ(fixture.machine.video().cell(4, 1).colour, 14);
}

TEST(LineInput, TheLineHoldsAtMost255CharactersAndTheNextRingsTheBell) {
    ShellFixture fixture;
    fixture.shell.screen.moveCursor(1, 1);
    // Of the 257 characters 255 are kept, so the two left over must ring once each; the bell is
    // recorded as a tone of 0 hertz.
    fixture.script.type(std::string(257, 'x') + "\r", 1);
    std::string answer = fixture.shell.console.lineInputText("", QuestionMark::Without);
    EXPECT_EQ(answer, std::string(255, 'x'));
    int bells = 0;
    for (const ScriptFrontend::Tone& tone : fixture.script.tones()) bells += tone.hertz == 0;
    EXPECT_EQ(bells, 2);
}

TEST(LineInput, KeysWithoutACharacterAreIgnored) {
    ShellFixture fixture;
    fixture.shell.screen.moveCursor(1, 1);
    fixture.script.key(pc::extendedKey(pc::scan::F1)).type("Y\r");
    EXPECT_EQ(fixture.shell.console.lineInputText("", QuestionMark::Without), "Y");
}

TEST(Console, PollKeyNeverWaitsForAKeyAndKeepsExtendedKeys) {
    ShellFixture fixture;
    // The key falls due only after 1000 ms, so the first poll has to come back empty, and the
    // clock staying under 100 ms shows that it did not wait. Once the clock has advanced, the same
    // key arrives whole.
    fixture.script.key(pc::extendedKey(pc::scan::F1), 1000);
    EXPECT_EQ(fixture.shell.console.pollKey(), "");
    EXPECT_LT(fixture.script.clock().milliseconds(), 100);
    fixture.script.virtualClock().advance(1000);
    EXPECT_EQ(fixture.shell.console.pollKey(), pc::extendedKey(pc::scan::F1));
}

TEST(Console, ASecondToneWaitsForTheFirst) {
    ShellFixture fixture;
    fixture.shell.console.playTone(1400, 2);
    fixture.shell.console.playTone(800, 1);
    ASSERT_EQ(fixture.script.tones().size(), 2u);
    EXPECT_EQ(fixture.script.tones()[0].hertz, 1400);
    // The second call must not cut the first tone short: its start has to lie at least 110 ms
    // after the start of the first.
    EXPECT_GE(fixture.script.tones()[1].at - fixture.script.tones()[0].at, 110);
}

TEST(Console, ClockCountsSecondsSinceMidnight) {
    // The fixture starts the clock at 3600 seconds; 1250 ms later the fraction must survive,
    // giving 3601.25.
    ShellFixture fixture(3600.0);
    fixture.script.virtualClock().advance(1250);
    EXPECT_DOUBLE_EQ(fixture.shell.console.clockSeconds(), 3601.25);
}

}  // namespace
}  // namespace quorvex
