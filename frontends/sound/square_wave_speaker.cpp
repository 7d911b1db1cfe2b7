#include "frontends/sound/square_wave_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvex::frontends {

namespace {

// Loud enough to hear, far below full scale.
constexpr std::int16_t Amplitude = 6000;
// How long an open device stays open after its last wave has ended.
constexpr std::int64_t CloseAfterMs = 3000;
// The system's beep: 896 Hz for about a quarter of a second.
constexpr int BeepHertz = 896;
constexpr int BeepMs = 220;

// The audio drivers worth trying, unless SDL_AUDIODRIVER names some: the sound servers, and
// ALSA only where there are sound devices (without any its library prints errors).
void chooseAudioDrivers() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (named && *named) return;
    std::string drivers = "pulseaudio,pipewire";
    std::error_code error;
    if (std::filesystem::exists("/dev/snd", error)) drivers += ",alsa";
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

// Audio libraries may print to standard error while a device opens, which would land on a
// screen a front end has drawn; for that moment standard error goes nowhere.
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) ::close(nowhere);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;  // standard error as it was
};

std::vector<std::int16_t> squareWave(int hertz, int durationMs) {
    auto count = static_cast<std::size_t>(static_cast<std::int64_t>(durationMs) *
                                          SquareWaveSpeaker::SampleRate / 1000);
    std::vector<std::int16_t> samples(count);
    if (hertz == 0) return samples;
    double step = static_cast<double>(hertz) / SquareWaveSpeaker::SampleRate;
    double phase = 0.0;
    for (std::int16_t& sample : samples) {
        sample = phase < 0.5 ? Amplitude : static_cast<std::int16_t>(-Amplitude);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    return samples;
}

}  // namespace

SquareWaveSpeaker::SquareWaveSpeaker(const pc::Clock& clock, Sound sound)
    : clock_(clock), available_(sound == Sound::On) {}

SquareWaveSpeaker::~SquareWaveSpeaker() {
    close();
    if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SquareWaveSpeaker::ready() {
    if (device_ != 0) return true;
    if (!available_) return false;
    QuietStandardError quiet;
    if (started_) return open();
    // A first start that fails is not tried again: each try can take long.
    started_ = true;
    available_ = startAudio() && open();
    return available_;
}

bool SquareWaveSpeaker::startAudio() {
    chooseAudioDrivers();
    SDL_SetHint(SDL_HINT_APP_NAME, "Quorvex");  // what a sound server lists the stream as
    audioInitialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return audioInitialised_;
}

bool SquareWaveSpeaker::open() {
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    // SDL converts to what the device takes, so the waves are always made at one rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SquareWaveSpeaker::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

bool SquareWaveSpeaker::play(int hertz, int durationMs) {
    if (durationMs <= 0) return available_;
    if (!ready()) return false;
    std::int64_t now = clock_.milliseconds();
    silentFrom_ = std::max(silentFrom_, now) + durationMs;
    // A frequency the samples cannot carry is a pause of the same length.
    if (hertz <= 0 || hertz >= SampleRate / 2) hertz = 0;
    std::vector<std::int16_t> samples = squareWave(hertz, durationMs);
    SDL_QueueAudio(device_, samples.data(),
                   static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t)));
    return true;
}

bool SquareWaveSpeaker::beep() {
    return play(BeepHertz, BeepMs);
}

std::optional<std::int64_t> SquareWaveSpeaker::closeDue() const {
    if (device_ == 0) return std::nullopt;
    return silentFrom_ + CloseAfterMs;
}

std::optional<InputEvent> SquareWaveSpeaker::waitAround(std::optional<std::int64_t> untilMs,
                                                        const InputWait& wait) {
    for (;;) {
        std::optional<std::int64_t> due = closeDue();
        if (due && *due <= clock_.milliseconds()) {
            close();
            continue;
        }
        if (!due || (untilMs && *untilMs <= *due)) return wait(untilMs);
        if (auto event = wait(*due)) return event;
    }
}

}  // namespace quorvex::frontends
