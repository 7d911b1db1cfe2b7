/*
 * Covers the two prompts that hold the shell until the user reacts: one returns the key pressed,
 * the other turns a mouse button or Esc into the next state. Each test places the cursor first,
 * because the row a prompt lands on depends on it, and scripts the input before the call, which
 * would otherwise have nothing to wait for.
 */
#include "input/prompts.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "support/screen_text.h"

namespace quorvex {
namespace {

using testing::ShellFixture;
using testing::trimmedRow;

TEST(KeyPrompt, StandsAtColumn26AfterAQuestionAndTakesAKeyTypedAhead) {
    ShellFixture fixture;
    TextScreen& screen = fixture.shell.screen;
    screen.moveCursor(10, 1);
    screen.printText("SET TO READ ONLY (Y/N)?", Ending::EndLine);
    // Put in the keyboard buffer before the prompt appears, so the prompt may not empty the buffer
    // first.
    fixture.machine.keyboard().push("y");
    EXPECT_EQ(keyPrompt(fixture.shell), "y");
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 11),
              std::string(25, ' ') + "PRESS A KEY TO CONTINUE.");
    EXPECT_EQ(fixture.machine.video().cell(11, 26).colour, 11);
    EXPECT_EQ(fixture.machine.video().cursorRow(), 12);
    EXPECT_EQ(fixture.machine.video().cursorColumn(), 1);
    // The prompt is printed in colour 11, but the current colour must be back at 10 for whatever
    // is printed next.
    EXPECT_EQ(screen.colour(), 10);
    ASSERT_EQ(fixture.script.tones().size(), 1u);
    EXPECT_EQ(fixture.script.tones()[0].hertz, 500);
}

TEST(KeyPrompt, PastColumn26ItMovesToTheNextRowAndGivesExtendedKeysWhole) {
    ShellFixture fixture;
    // Column 29 is already beyond 26, so the text cannot start on row 10 and goes to column 26 of
    // row 11.
    fixture.shell.screen.moveCursor(10, 29);
    fixture.script.key(pc::extendedKey(pc::scan::F1), 2000);
    EXPECT_EQ(keyPrompt(fixture.shell), pc::extendedKey(pc::scan::F1));
    EXPECT_EQ(trimmedRow(fixture.machine.video(), 11).substr(25), "PRESS A KEY TO CONTINUE.");
}

TEST(ClickPrompt, LeavesAnEmptyRowAndGoesOnByButton) {
    struct Case {
        const char* name;
        int button;  // 0: Esc
        State next;
    };
    // Only the right button alone and Esc lead to the drive selection. The middle button and both
    // together count as a left click.
    const Case cases[] = {
        {"left", 1, State::RestoreScreen},   {"right", 2, State::DriveSelect},
        {"middle", 4, State::RestoreScreen}, {"both", 3, State::RestoreScreen},
        {"escape", 0, State::DriveSelect},
    };
    for (const Case& test : cases) {
        ShellFixture fixture;
        fixture.shell.screen.moveCursor(20, 1);
        if (test.button == 0) fixture.script.key(27);
        // Both buttons are built from two presses, left and then right, at the same spot; the pair
        // must not be taken for a right click.
        if (test.button == 3) fixture.script.press(5, 5, 1).press(5, 5, 2, 0);
        if (test.button == 1 || test.button == 2 || test.button == 4)
            fixture.script.click(5, 5, test.button);
        EXPECT_EQ(clickPrompt(fixture.shell), test.next) << test.name;
        EXPECT_EQ(trimmedRow(fixture.machine.video(), 20), "") << test.name;
        EXPECT_EQ(trimmedRow(fixture.machine.video(), 21),
                  std::string(25, ' ') + "LEFT CLICK TO CONTINUE")
            << test.name;
        EXPECT_EQ(fixture.machine.video().cell(21, 26).colour, 14) << test.name;
    }
}

}  // namespace
}  // namespace quorvex
