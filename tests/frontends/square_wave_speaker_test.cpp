// Tones through SDL's "disk" audio driver, which writes the samples it is given to a file.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontends/sound/square_wave_speaker.h"
#include "machine/pc/speaker.h"
#include "support/temp_tree.h"

namespace quorvex::frontends {
namespace {

std::vector<std::int16_t> samplesOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Lets time pass through the speaker's own wait, as a front end's wait would.
void idle(SquareWaveSpeaker& speaker, const pc::Clock& clock, int milliseconds) {
    speaker.waitAround(
        clock.milliseconds() + milliseconds,
        [&](std::optional<std::int64_t> until) -> std::optional<InputEvent> {
            std::this_thread::sleep_for(std::chrono::milliseconds(*until - clock.milliseconds()));
            return std::nullopt;
        });
}

class DiskAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    testing::TempTree tree;
    std::filesystem::path output = tree.root() / "speaker.raw";
    pc::HostClock clock;
};

TEST_F(DiskAudio, AToneOfOneTickIsASquareWaveOfItsFrequencyAndLength) {
    {
        SquareWaveSpeaker speaker(clock, Sound::On);
        ASSERT_TRUE(speaker.audible());
        speaker.play(1400, static_cast<int>(pc::ticksToMilliseconds(1)));
        idle(speaker, clock, 400);
    }
    std::vector<std::int16_t> samples = samplesOf(output);
    auto first = std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; });
    ASSERT_NE(first, samples.end()) << "no wave in " << samples.size() << " samples";
    auto last = std::find_if(samples.rbegin(), samples.rend(), [](auto s) { return s != 0; });
    std::size_t begin = static_cast<std::size_t>(first - samples.begin());
    std::size_t end = samples.size() - static_cast<std::size_t>(last - samples.rbegin());
    double seconds = static_cast<double>(end - begin) / SquareWaveSpeaker::SampleRate;
    EXPECT_NEAR(seconds * 1000.0, 55.0, 1.0);

    int changes = 0;
    for (std::size_t at = begin + 1; at < end; ++at) {
        EXPECT_NE(samples[at], 0) << "a gap inside the tone at " << at;
        EXPECT_EQ(std::abs(samples[at]), std::abs(samples[begin])) << "not a square wave";
        changes += (samples[at] > 0) != (samples[at - 1] > 0);
    }
    EXPECT_NEAR(changes / 2.0 / seconds, 1400.0, 1400.0 * 0.02);
}

TEST_F(DiskAudio, TheDeviceClosesWhenQuietForAWhileAndOpensForTheNextTone) {
    pc::VirtualClock virtualClock;
    SquareWaveSpeaker speaker(virtualClock, Sound::On);
    ASSERT_TRUE(speaker.deviceOpen());
    auto nothing = [](std::optional<std::int64_t>) { return std::optional<InputEvent>(); };
    speaker.play(800, 100);
    virtualClock.advance(2000);
    speaker.waitAround(virtualClock.milliseconds(), nothing);
    EXPECT_TRUE(speaker.deviceOpen()) << "closed soon after a tone";
    std::vector<std::int64_t> deadlines;
    speaker.waitAround(std::nullopt, [&](std::optional<std::int64_t> until) {
        deadlines.push_back(until.value_or(-1));
        if (until) virtualClock.advance(*until - virtualClock.milliseconds());
        return std::optional<InputEvent>();
    });
    // An endless wait first waits until the device is due to close, then without end.
    ASSERT_EQ(deadlines.size(), 2u);
    EXPECT_EQ(deadlines[0], 100 + 3000);
    EXPECT_EQ(deadlines[1], -1);
    EXPECT_FALSE(speaker.deviceOpen());
    speaker.play(800, 100);
    EXPECT_TRUE(speaker.deviceOpen());
    EXPECT_TRUE(speaker.audible());
}

TEST_F(DiskAudio, QuietPlaysNothing) {
    {
        SquareWaveSpeaker speaker(clock, Sound::Quiet);
        EXPECT_FALSE(speaker.audible());
        speaker.play(1400, 55);
        speaker.beep();
        idle(speaker, clock, 100);
    }
    std::vector<std::int16_t> samples = samplesOf(output);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](auto s) { return s == 0; }));
}

TEST_F(DiskAudio, NoAudioDeviceMeansSilenceAndNothingElse) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SquareWaveSpeaker speaker(clock, Sound::On);
    EXPECT_FALSE(speaker.audible());
    speaker.play(1400, 55);
    auto event = speaker.waitAround(std::nullopt, [](std::optional<std::int64_t>) {
        return std::optional<InputEvent>(InputEvent{});
    });
    EXPECT_TRUE(event.has_value()) << "the wait still reaches the input";
}

}  // namespace
}  // namespace quorvex::frontends
