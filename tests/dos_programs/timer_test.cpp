// The timer below the BIOS: its interrupt at the rate a program sets, through the program's
// own handler and the controller's mask, the tick count kept.
#include <gtest/gtest.h>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, TheTimersInterruptComesAtTheRateSetThroughTheProgramsHandler) {
    EXPECT_EQ(runProgram("timer"), 0) << screen();
}

}  // namespace
}  // namespace quorvex::testing
