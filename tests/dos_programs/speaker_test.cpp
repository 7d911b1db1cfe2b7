// The speaker as a program drives it through the timer's channel 2 and port 61h, heard as the
// front end's tones.
#include <gtest/gtest.h>

#include <map>

#include "dos_programs/dos_program_fixture.h"

namespace quorvex::testing {
namespace {

TEST_F(DosProgramTest, ChannelTwoGatedThroughPort61hIsHeardAtItsPitchUntilTurnedOff) {
    script.clearTones();
    EXPECT_EQ(runProgram("speaker"), 0);
    std::map<int, int> heardMs;
    std::int64_t end = 0;
    for (const auto& tone : script.tones()) {
        heardMs[tone.hertz] += tone.durationMs;
        end = std::max(end, tone.at + tone.durationMs);
    }
    ASSERT_EQ(heardMs.size(), 2u);
    // Five ticks of each, about 275 ms, to within a tone queued ahead.
    for (int hertz : {1000, 440}) {
        EXPECT_GE(heardMs[hertz], 200) << hertz;
        EXPECT_LE(heardMs[hertz], 360) << hertz;
    }
    EXPECT_EQ(script.tones().front().hertz, 1000);
    EXPECT_EQ(script.tones().back().hertz, 440);
    // Turned off three ticks before the end: nothing is heard through them.
    EXPECT_LE(end, script.clock().milliseconds() - 100);
}

}  // namespace
}  // namespace quorvex::testing
