/*
 * Runs waitClick on scripted input and a scripted clock, then checks the button and cell it
 * returns, the tones played and the time it comes back. A test queues its presses and keys on
 * fixture.script before the wait that takes them, each delay in milliseconds counting from the end
 * of the event queued before. Clock, tones and screen stay in the fixture between waits, so a
 * second waitClick goes on where the first stopped. The pixel conversions are checked alone,
 * without a fixture.
 */
#include "input/click_wait.h"

#include <gtest/gtest.h>

#include <vector>

#include "input/prompts.h"
#include "shell_fixture.h"

namespace quorvex {
namespace {

using testing::ShellFixture;

TEST(PointerConversion, RowsUseTheFormulaAndColumnsEightPixels) {
    struct Case {
        int y;
        int row;
    };
    // Plain division by eight fails further down: 175 / 8 + 1 would be 22 where 23 is wanted, as
    // row 22 spans just the seven pixels 168 to 174. At 478 the result is 61, one more than the
    // rows of an 80x60 grid.
    const Case rows[] = {{0, 1},    {7, 1},    {8, 2},    {167, 21}, {168, 22},
                         {174, 22}, {175, 23}, {341, 43}, {342, 44}, {469, 59},
                         {470, 60}, {477, 60}, {478, 61}, {479, 61}};
    for (Case test : rows) EXPECT_EQ(rowFromPixel(test.y), test.row) << "y " << test.y;
    struct ColumnCase {
        int x;
        int column;
    };
    const ColumnCase columns[] = {{0, 1}, {7, 1}, {8, 2}, {100, 13}, {639, 80}};
    for (ColumnCase test : columns)
        EXPECT_EQ(columnFromPixel(test.x), test.column) << "x " << test.x;
}

std::vector<int> hertzOf(const ScriptFrontend& script) {
    std::vector<int> hertz;
    for (const ScriptFrontend::Tone& tone : script.tones()) hertz.push_back(tone.hertz);
    return hertz;
}

TEST(WaitClick, ButtonsGiveTheirCodeTheirToneAndTheCell) {
    struct Case {
        const char* name;
        std::vector<int> buttons;  // pressed together
        int button;
        std::vector<int> tones;
    };
    const Case cases[] = {
        {"left", {1}, 1, {1400}},
        {"right", {2}, 2, {800}},
        {"both", {1, 2}, 3, {}},
        {"middle", {4}, 4, {}},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        // The first press comes after a second and a further one without delay, so left and right
        // are down together and return as 3.
        for (std::size_t at = 0; at < test.buttons.size(); ++at)
            fixture.script.press(20, 30, test.buttons[at], at == 0 ? 1000 : 0);
        ClickEvent event = waitClick(fixture.shell);
        EXPECT_EQ(event.button, test.button) << test.name;
        EXPECT_EQ(event.row, 20) << test.name;
        EXPECT_EQ(event.column, 30) << test.name;
        EXPECT_EQ(hertzOf(fixture.script), test.tones) << test.name;
        EXPECT_FALSE(fixture.machine.mouse().pointerVisible()) << test.name;
    }
}

TEST(WaitClick, LeftPressAtTheTopLeftPixel) {
    ShellFixture fixture;
    fixture.script.clickPixel(0, 0, 1, 1000);
    ClickEvent event = waitClick(fixture.shell);
    EXPECT_EQ(event.button, 1);
    EXPECT_EQ(event.row, 1);
    EXPECT_EQ(event.column, 1);
    ASSERT_EQ(fixture.script.tones().size(), 1u);
    EXPECT_EQ(fixture.script.tones()[0].hertz, 1400);
    EXPECT_EQ(fixture.script.tones()[0].durationMs, 55);
}

TEST(WaitClick, EscapeIsButtonTwoWhereThePointerStands) {
    ShellFixture fixture;
    // Takes x before y, while press takes row before column: 50 / 8 + 1 is row 7, 100 / 8 + 1 is
    // column 13.
    fixture.machine.mouse().moveToPixel(100, 50);
    fixture.script.key(27, 1000);
    ClickEvent event = waitClick(fixture.shell);
    EXPECT_EQ(event.button, 2);
    EXPECT_EQ(event.row, 7);
    EXPECT_EQ(event.column, 13);
    ASSERT_EQ(fixture.script.tones().size(), 1u);
    EXPECT_EQ(fixture.script.tones()[0].hertz, 80);
    EXPECT_EQ(fixture.script.tones()[0].durationMs, 110);
}

TEST(WaitClick, EscapeWinsOverAButtonInTheSamePass) {
    ShellFixture fixture;
    // The delay of 0 makes Esc due at the moment of the press. The press still sounds its 1400
    // hertz, but the result is Esc's 2.
    fixture.script.press(10, 10, 1, 1000).key(27, 0);
    ClickEvent event = waitClick(fixture.shell);
    EXPECT_EQ(event.button, 2);
    ASSERT_EQ(hertzOf(fixture.script), (std::vector<int>{1400, 80}));
    // The Esc tone waits for the click tone to end.
    EXPECT_GE(fixture.script.tones()[1].at - fixture.script.tones()[0].at, 55);
}

TEST(WaitClick, OtherKeysAreDroppedAndTheWaitGoesOn) {
    ShellFixture fixture;
    fixture.script.key('A', 500).click(10, 10, 1, 500);
    ClickEvent event = waitClick(fixture.shell);
    EXPECT_EQ(event.button, 1);
    EXPECT_GE(fixture.script.clock().milliseconds(), 1000);
    // The dropped key is gone from the keyboard too, where a later key wait could find it.
    EXPECT_TRUE(fixture.machine.keyboard().empty());
}

TEST(WaitClick, ReturnsHalfASecondAfterThePress) {
    ShellFixture fixture;
    fixture.script.click(10, 10, 1, 1000);
    waitClick(fixture.shell);
    std::int64_t now = fixture.script.clock().milliseconds();
    EXPECT_GE(now, 1500);
    EXPECT_LT(now, 1600);
}

TEST(WaitClick, ThePauseEndsAcrossMidnight) {
    // One second short of the day's 86400, so the pause ends 0.3 seconds past midnight. An end
    // kept as 86400.3 seconds since midnight would never come, as that count goes back to 0. The
    // script's clock counts from its start: 800 + 500 gives 1300.
    ShellFixture fixture(86399.0);
    fixture.script.click(10, 10, 1, 800);  // pressed at 23:59:59.80
    waitClick(fixture.shell);
    std::int64_t now = fixture.script.clock().milliseconds();
    EXPECT_GE(now, 1300);
    EXPECT_LT(now, 1400);
}

TEST(WaitClick, AHeldButtonRepeatsAboutEveryHalfSecond) {
    ShellFixture fixture;
    // No release follows, so the second wait has no new press and must answer from the button
    // still being down.
    fixture.script.press(10, 10, 1, 1000);
    waitClick(fixture.shell);
    std::int64_t first = fixture.script.clock().milliseconds();
    ClickEvent again = waitClick(fixture.shell);
    std::int64_t second = fixture.script.clock().milliseconds();
    EXPECT_EQ(again.button, 1);
    EXPECT_GE(second - first, 500);
    EXPECT_LT(second - first, 600);
    EXPECT_EQ(hertzOf(fixture.script), (std::vector<int>{1400, 1400}));
}

// With instant clicks a press acts as it is seen, each press still once and in order on the
// screen it was made on, while a held button repeats no faster than with the pause.
TEST(WaitClick, InstantClicksActAtOnceAndAHeldButtonStillRepeatsEveryHalfSecond) {
    ShellFixture fixture;
    fixture.shell.clickPace = ClickPace::Instant;
    // Each delay starts at the release before it: pressed at 1000, released at 1100, pressed again
    // at 1200, then at 1400.
    for (int column : {10, 20, 30}) fixture.script.click(10, column, 1, column == 10 ? 1000 : 100);
    std::vector<int> columns;
    std::vector<std::int64_t> returned;
    for (int i = 0; i < 3; ++i) {
        columns.push_back(waitClick(fixture.shell).column);
        returned.push_back(fixture.script.clock().milliseconds());
    }
    EXPECT_EQ(columns, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(returned, (std::vector<std::int64_t>{1000, 1200, 1400}));  // each click holds 100 ms

    // Queued behind the last release at 1500, hence the press at 2500. It stays down, so the two
    // later waits return repeats.
    fixture.script.press(10, 40, 1, 1000);
    waitClick(fixture.shell);
    std::int64_t pressed = fixture.script.clock().milliseconds();
    EXPECT_EQ(pressed, 2500);
    std::vector<std::int64_t> repeats;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(waitClick(fixture.shell).column, 40);
        repeats.push_back(fixture.script.clock().milliseconds() - pressed);
    }
    EXPECT_GE(repeats[0], 500);
    EXPECT_LT(repeats[0], 600);
    EXPECT_GE(repeats[1], 1000);
    EXPECT_LT(repeats[1], 1100);
}

TEST(WaitClick, ThePointerIsHiddenEvenWhenTheWaitIsCutShort) {
    ShellFixture fixture;
    // Nothing is queued, so the script runs out inside the wait and an exception leaves waitClick.
    // The pointer must be hidden on that way out too.
    EXPECT_THROW(waitClick(fixture.shell), ScriptExhausted);
    EXPECT_FALSE(fixture.machine.mouse().pointerVisible());
}

// Quick clicks on one screen are each taken once, in order, as fast as they were made: the
// pause runs from each press. A click made on a screen since cleared is dropped.
TEST(WaitClick, QuickClicksAreTakenInOrderAndThoseOfAScreenGoneAreDropped) {
    ShellFixture fixture;
    // Without a delay each press comes at the release before it: 1000, 1100, 1200 and 1300. Adding
    // 500 gives the expected returns; a pause begun at the second wait would end at 2000 instead
    // of 1600.
    for (int column : {10, 20, 30, 40})
        fixture.script.click(10, column, 1, column == 10 ? 1000 : 0);
    std::vector<int> columns;
    std::vector<std::int64_t> returned;
    for (int i = 0; i < 4; ++i) {
        columns.push_back(waitClick(fixture.shell).column);
        returned.push_back(fixture.script.clock().milliseconds());
    }
    EXPECT_EQ(columns, (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(returned, (std::vector<std::int64_t>{1500, 1600, 1700, 1800}));

    // The second click is pressed 300 ms after the first, within its pause and so on the old
    // screen. The third comes 2400 ms after the first, once the screen is cleared.
    fixture.script.click(10, 50, 1, 1000).click(10, 60, 1, 200).click(20, 30, 1, 2000);
    waitClick(fixture.shell);
    // Must stand between the two waits: without it the click at column 60 would be taken next.
    fixture.shell.screen.clearScreen();  // what the first click led to
    ClickEvent next = waitClick(fixture.shell);
    EXPECT_EQ(next.row, 20);
    EXPECT_EQ(next.column, 30);
}

TEST(WaitClick, AClickMadeWhileAKeyWaitRunsIsDropped) {
    struct Case {
        const char* name;
        const char* typed;  // what the wait takes
        void (*wait)(ShellFixture&);
    };
    const Case cases[] = {
        {"key prompt", "x", [](ShellFixture& fixture) { keyPrompt(fixture.shell); }},
        {"line input", "x\r",
         [](ShellFixture& fixture) {
             fixture.shell.console.lineInputText("NAME", QuestionMark::With);
         }},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        // The first click falls due before the typing, while the key wait runs, and must not be
        // kept for waitClick. The last comes a second after the typing.
        fixture.script.click(5, 5, 1, 500).type(test.typed, 500).click(20, 30, 1, 1000);
        test.wait(fixture);
        ClickEvent next = waitClick(fixture.shell);
        EXPECT_EQ(next.row, 20) << test.name;
        EXPECT_EQ(next.column, 30) << test.name;
    }
}

TEST(WaitClick, AClickMadeBeforeTheWaitWhileTheShellWorkedCounts) {
    ShellFixture fixture;
    // Tells the mouse which screen stands before the click is taken in, so the click belongs to
    // the screen waitClick finds.
    fixture.machine.mouse().screenShown(fixture.machine.video().screen());
    fixture.script.click(12, 40, 1, 0);
    fixture.machine.pump();  // taken in while the shell was busy, before the wait
    ClickEvent event = waitClick(fixture.shell);
    EXPECT_EQ(event.button, 1);
    EXPECT_EQ(event.row, 12);
}

TEST(WaitClick, APressAndReleaseTakenInTogetherDuringTheWaitCount) {
    ShellFixture fixture;
    // The release is due together with the press, so a wait that looked just at which buttons are
    // down would miss the click.
    fixture.script.press(12, 40, 1, 1000).release(1, 0);
    ClickEvent event = waitClick(fixture.shell);
    EXPECT_EQ(event.button, 1);
    EXPECT_EQ(event.row, 12);
}

TEST(WaitClick, ALostReleaseEndsWithTheNextReportOfTheButtons) {
    InputEvent noButton;
    noButton.kind = InputEvent::Kind::Move;
    noButton.cell = std::pair{15, 15};
    // Zero says that no button is down; left unset, the motion would say nothing about them.
    noButton.buttonsDown = 0;
    struct Case {
        const char* name;
        void (*ending)(ScriptFrontend&, const InputEvent&);
    };
    const Case cases[] = {
        {"a motion with no button",
         [](ScriptFrontend& script, const InputEvent& move) { script.add(400, move); }},
        {"a new press of the held button",
         [](ScriptFrontend& script, const InputEvent&) { script.click(15, 15, 1, 400); }},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        fixture.script.press(10, 10, 1, 1000);  // its release never comes
        EXPECT_EQ(waitClick(fixture.shell).button, 1) << test.name;
        test.ending(fixture.script, noButton);
        // The new press is a click of its own and needs a wait to take it; the motion gives none.
        if (std::string(test.name) != "a motion with no button") waitClick(fixture.shell);
        fixture.script.click(20, 30, pc::button::Right, 1000);
        fixture.script.clearTones();
        // If the left button still counted as held, the right one would join it as 3 and make no
        // sound.
        EXPECT_EQ(waitClick(fixture.shell).button, pc::button::Right) << test.name;
        EXPECT_EQ(hertzOf(fixture.script), std::vector<int>{800}) << test.name;
    }
}

}  // namespace
}  // namespace quorvex
