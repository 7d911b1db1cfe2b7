// The speed a DOS program is held to: a delay loop calibrated against the tick counts turns
// at that speed, and ends.
#include <gtest/gtest.h>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, ADelayLoopCalibratedAgainstTheTickCountsAtTheSpeedSet) {
    // Four instructions a turn: 30 MIPS is 7,500 turns a millisecond, 29 in units of 256,
    // less what the pace's steps of a few milliseconds lose.
    machine().setInstructionsPerMs(30'000);
    int turns = runProgram("calibrate");
    EXPECT_GE(turns, 24);
    EXPECT_LE(turns, 30);
    // Twice the speed, twice the turns.
    machine().setInstructionsPerMs(60'000);
    EXPECT_NEAR(runProgram("calibrate"), 2 * turns, 4);
}

}  // namespace
}  // namespace quorvex::testing
