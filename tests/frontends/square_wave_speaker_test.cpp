// Tones through SDL's "disk" audio driver, which writes the samples it is given to a file.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontends/sound/square_wave_speaker.h"
#include "machine/pc/speaker.h"
#include "support/square_wave.h"
#include "support/temp_tree.h"

namespace quorvex::frontends {
namespace {

// Lets time pass through the speaker's own wait, as a front end's wait would.
void idle(SquareWaveSpeaker& speaker, const pc::Clock& clock, int milliseconds) {
    // The deadline is counted from now on the speaker's own clock. The inner wait may be called
    // with an earlier one when the speaker has something due.
    speaker.waitAround(
        clock.milliseconds() + milliseconds,
        [&](std::optional<std::int64_t> until) -> std::optional<InputEvent> {
            // Relies on `until` holding a value: idle asks for a finite deadline, unlike the
            // endless waits below, where it can come empty.
            std::this_thread::sleep_for(std::chrono::milliseconds(*until - clock.milliseconds()));
            return std::nullopt;
        });
}

class DiskAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before a test makes its speaker, since SDL reads these when audio starts. Setting
        // them for each test also undoes the driver name another test put there.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    testing::TempTree tree;
    // Must stay below `tree`: members are initialised in the order they are declared, and this one
    // uses it.
    std::filesystem::path output = tree.root() / "speaker.raw";
    pc::HostClock clock;
};

TEST_F(DiskAudio, AToneOfOneTickIsASquareWaveOfItsFrequencyAndLength) {
    {
        // The inner block destroys the speaker before the samples are read from its file.
        SquareWaveSpeaker speaker(clock, Sound::On);
        ASSERT_TRUE(speaker.play(1400, static_cast<int>(pc::ticksToMilliseconds(1))));
        // Real time, well beyond the 55 ms of the tone, so that all of it gets written.
        idle(speaker, clock, 400);
    }
    auto wave = testing::firstWave(testing::samplesOf(output), SquareWaveSpeaker::SampleRate);
    ASSERT_TRUE(wave.has_value()) << "no wave written";
    EXPECT_NEAR(wave->seconds * 1000.0, 55.0, 1.0);
    // Two percent allows 1372 to 1428 Hz.
    EXPECT_NEAR(wave->hertz, 1400.0, 1400.0 * 0.02);
    EXPECT_TRUE(wave->square);
}

TEST_F(DiskAudio, TheDeviceClosesWhenQuietForAWhileAndOpensForTheNextTone) {
    // This clock moves when the test advances it, so the deadlines below can be compared exactly.
    pc::VirtualClock virtualClock;
    SquareWaveSpeaker speaker(virtualClock, Sound::On);
    auto nothing = [](std::optional<std::int64_t>) { return std::optional<InputEvent>(); };
    ASSERT_TRUE(speaker.play(800, 100));
    ASSERT_TRUE(speaker.deviceOpen());
    // The tone ended at 100, so the device has been quiet for 1900 ms, short of the 3000 after
    // which it closes.
    virtualClock.advance(2000);
    speaker.waitAround(virtualClock.milliseconds(), nothing);
    EXPECT_TRUE(speaker.deviceOpen()) << "closed soon after a tone";
    std::vector<std::int64_t> deadlines;
    speaker.waitAround(std::nullopt, [&](std::optional<std::int64_t> until) {
        // -1 stands for a wait without end.
        deadlines.push_back(until.value_or(-1));
        // Jumps to the deadline; otherwise the virtual time would stand still and the closing
        // never fall due.
        if (until) virtualClock.advance(*until - virtualClock.milliseconds());
        return std::optional<InputEvent>();
    });
    // An endless wait first waits until the device is due to close, then without end.
    ASSERT_EQ(deadlines.size(), 2u);
    // Counted from the end of the 100 ms tone, not from its start or from the wait.
    EXPECT_EQ(deadlines[0], 100 + 3000);
    EXPECT_EQ(deadlines[1], -1);
    EXPECT_FALSE(speaker.deviceOpen());
    EXPECT_TRUE(speaker.play(800, 100));
    EXPECT_TRUE(speaker.deviceOpen());
}

// Starting SDL's audio connects to a sound server (and makes its folders in the home and
// runtime directories), so it waits for the first tone, and with sound off never comes.
TEST_F(DiskAudio, NoAudioIsStartedBeforeTheFirstToneNorEverWhenQuiet) {
    pc::VirtualClock virtualClock;
    auto nothing = [](std::optional<std::int64_t>) { return std::optional<InputEvent>(); };
    {
        SquareWaveSpeaker quiet(virtualClock, Sound::Quiet);
        EXPECT_FALSE(quiet.play(800, 100));
        EXPECT_FALSE(quiet.beep());
        quiet.waitAround(std::nullopt, nothing);
        // SDL keeps this state for the whole process, so the check also needs earlier speakers to
        // have shut audio down.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio started with sound off";
    }
    SquareWaveSpeaker speaker(virtualClock, Sound::On);
    // A wait with no tone played must not start audio either.
    speaker.waitAround(virtualClock.milliseconds() + 100, nothing);
    EXPECT_FALSE(speaker.deviceOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio started before a tone";
    EXPECT_TRUE(speaker.beep());
    EXPECT_TRUE(speaker.deviceOpen());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(DiskAudio, QuietPlaysNothing) {
    {
        SquareWaveSpeaker speaker(clock, Sound::Quiet);
        EXPECT_FALSE(speaker.play(1400, 55));
        EXPECT_FALSE(speaker.beep());
        idle(speaker, clock, 100);
    }
    std::vector<std::int16_t> samples = testing::samplesOf(output);
    // Also true of an empty list: no samples count as silence, just as zeros do.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](auto s) { return s == 0; }));
}

TEST_F(DiskAudio, NoAudioDeviceMeansSilenceAndNothingElse) {
    // Replaces the driver chosen in SetUp, in time for the first tone, which is what starts audio.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SquareWaveSpeaker speaker(clock, Sound::On);
    EXPECT_FALSE(speaker.play(1400, 55));
    // The first failure must leave nothing behind that makes the next call report a tone.
    EXPECT_FALSE(speaker.play(1400, 55)) << "a second try";
    // An endless wait, which ends because the input gives an event at once; the speaker has to
    // hand it on.
    auto event = speaker.waitAround(std::nullopt, [](std::optional<std::int64_t>) {
        return std::optional<InputEvent>(InputEvent{});
    });
    EXPECT_TRUE(event.has_value()) << "the wait still reaches the input";
}

}  // namespace
}  // namespace quorvex::frontends
