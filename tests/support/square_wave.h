#pragma once
// Reading back the samples an audio device wrote: signed 16-bit, one channel.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quorvex::testing {

std::vector<std::int16_t> samplesOf(const std::filesystem::path& path);

// The first stretch of sound in the samples: how long it lasts, its frequency (from the sign
// changes) and whether it is a square wave (every sample at one loudness, none silent).
struct Wave {
    double seconds = 0;
    double hertz = 0;
    bool square = false;
};
std::optional<Wave> firstWave(const std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace quorvex::testing
