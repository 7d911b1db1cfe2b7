// The keyboard below the BIOS: a program's own INT 9 handler reads each key's scan codes at
// port 60h, and the BIOS's handler it chains to keeps the keys and the shift flags.
#include <gtest/gtest.h>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, AProgramsKeyboardHandlerSeesTheMakeAndBreakCodesOfEveryKey) {
    script.key('a', 0).key('B', 0).key(pc::extendedKey(pc::scan::Up), 0).key('q', 0);
    EXPECT_EQ(runProgram("int9"), 0) << screen();
}

}  // namespace
}  // namespace quorvex::testing
