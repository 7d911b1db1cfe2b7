/*
 * Loads 16-bit samples from a file and measures the first unbroken run of non-zero ones among
 * them.
 */
#include "support/square_wave.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quorvex::testing {

std::vector<std::int16_t> samplesOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // An odd last byte is dropped: 5 bytes give 2 samples. A file that cannot be opened gives
    // none.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::optional<Wave> firstWave(const std::vector<std::int16_t>& samples, int sampleRate) {
    auto sounding = [](std::int16_t sample) { return sample != 0; };
    auto begin = std::find_if(samples.begin(), samples.end(), sounding);
    if (begin == samples.end()) return std::nullopt;
    // The run ends at the first zero sample, so everything measured below lies between two
    // silences or the ends of the data.
    auto end = std::find_if_not(begin, samples.end(), sounding);
    Wave wave;
    wave.seconds = static_cast<double>(end - begin) / sampleRate;
    int changes = 0;
    wave.square = true;
    for (auto at = begin + 1; at < end; ++at) {
        changes += (*at > 0) != (*(at - 1) > 0);
        wave.square = wave.square && std::abs(*at) == std::abs(*begin);
    }
    // A full period changes sign twice: 200 changes in 0.1 seconds make 1000 hertz.
    wave.hertz = changes / 2.0 / wave.seconds;
    return wave;
}

}  // namespace quorvex::testing
