// The whole shell driven from the keyboard alone: the pointer keys while a click wait shows
// the pointer, and every key to the program while it is hidden.
#include <gtest/gtest.h>

#include <string>

#include "machine/pc/keyboard.h"
#include "scenario.h"

namespace quorvex {
namespace {

using testing::Scenario;

const std::string Up = pc::extendedKey(pc::scan::Up);
const std::string Down = pc::extendedKey(pc::scan::Down);
const std::string Left = pc::extendedKey(pc::scan::Left);
const std::string Right = pc::extendedKey(pc::scan::Right);
const std::string PageUp = pc::extendedKey(pc::scan::PageUp);
const std::string Home = pc::extendedKey(pc::scan::Home);
constexpr char Enter = 13;
constexpr int KeyStepMs = 100;

void keys(Scenario& scenario, const std::string& key, int times) {
    for (int i = 0; i < times; ++i) scenario.script.key(key, KeyStepMs);
}

// From the middle of the 80x60 screen (row 31, column 41) to the "[" of [C] on row 18.
void pointAtDriveC(Scenario& scenario) {
    keys(scenario, Home, 1);
    keys(scenario, Right, 7);
    keys(scenario, PageUp, 1);
    keys(scenario, Up, 3);
}

TEST(KeyboardPointer, ArrowsThenEnterPickADriveOnTheDriveScreen) {
    Scenario scenario;
    scenario.c.file("README.TXT", "hello");
    pointAtDriveC(scenario);
    scenario.script.key(Enter);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    EXPECT_EQ(scenario.row(1), std::string(19, ' ') + "C:\\ 1 FILES/DIRECTORIES.")
        << scenario.dump();
    EXPECT_EQ(scenario.row(3), " README.TXT");
    const pc::PointerView& pointer = scenario.script.pointer();
    EXPECT_TRUE(pointer.shown);
    EXPECT_TRUE(pointer.movedByKeys);
    EXPECT_EQ(pointer.row, 18);
    EXPECT_EQ(pointer.column, 8);
    EXPECT_TRUE(scenario.machine().keyboard().empty());
}

TEST(KeyboardPointer, ArrowsThenSpaceTagAFileOnAPanel) {
    Scenario scenario;
    scenario.c.file("A.TXT", "a");
    scenario.c.file("B.TXT", "b");
    scenario.clickDrive('C');     // leaves the pointer on row 18, column 9
    scenario.script.key(PageUp);  // after the pause that follows the click
    keys(scenario, Up, 5);
    keys(scenario, Right, 6);  // column 15: B.TXT
    scenario.script.key(' ');
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    const ShellState& state = scenario.state();
    ASSERT_EQ(state.selection.count, 1) << scenario.dump();
    EXPECT_EQ(state.selection[1], "B.TXT");
    EXPECT_EQ(scenario.colour(3, 15), 15);
    EXPECT_EQ(scenario.colour(3, 2), 10);  // A.TXT untagged
}

TEST(KeyboardPointer, KeysTypedIntoALineInputAreNotPointerMoves) {
    Scenario scenario;
    scenario.c.file("A.TXT", "a");
    scenario.c.file("B.TXT", "b");
    scenario.c.directory("SUB");
    scenario.clickDrive('C');
    scenario.clickCommand(3, 5);  // DELETE with nothing tagged asks for a pattern
    for (const std::string& key : {Up, Down, Left, Right, PageUp, Home}) scenario.script.key(key);
    scenario.script.type("*.TXT").key(Enter);
    ASSERT_EQ(scenario.run(), Scenario::Outcome::WaitingForInput);
    const ShellState& state = scenario.state();
    ASSERT_EQ(state.selection.count, 1) << scenario.dump();
    EXPECT_EQ(state.selection[1], "*.TXT");
    // Still where the click on the button left it.
    EXPECT_EQ(scenario.machine().mouse().pointerRow(), 5);
    EXPECT_EQ(scenario.machine().mouse().pointerColumn(), 21);
    EXPECT_FALSE(scenario.script.pointer().movedByKeys);
}

}  // namespace
}  // namespace quorvex
