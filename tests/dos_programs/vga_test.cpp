// A program's graphics mode: its pixels and palette read back from the machine's video memory.
#include <gtest/gtest.h>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, AProgramDrawsInMode13hThroughMemoryPortsAndTheBios) {
    EXPECT_EQ(runProgram("mode13"), 0);
    const pc::VideoMemory& shown = video();
    ASSERT_TRUE(shown.graphics());
    EXPECT_EQ(shown.pixel(0), 1);
    EXPECT_EQ(shown.pixel(319), 1);
    EXPECT_EQ(shown.pixel(320), 0);
    EXPECT_EQ(shown.pixel(20 * 320 + 10), 2);
    EXPECT_EQ(shown.dac().rgb(1), 0xFF0082u);
    EXPECT_EQ(shown.dac().rgb(2), 0x00FF00u);
    // A mode set loads the default palette again, the text colours first.
    EXPECT_EQ(shown.dac().rgb(15), 0xFFFFFFu);
}

}  // namespace
}  // namespace quorvex::testing
