#pragma once
// The PC speaker's tones as square waves through SDL's audio, for every front end. Only the
// audio part of SDL is opened, and only for the first tone: a run without one never reaches an
// audio device or a sound server. Where no audio device opens, tones are silent.
#include <cstdint>
#include <functional>
#include <optional>

#include "machine/frontend.h"
#include "machine/pc/clock.h"

namespace quorvex::frontends {

enum class Sound {
    On,
    Quiet,  // no tone is ever played
};

class SquareWaveSpeaker {
  public:
    SquareWaveSpeaker(const pc::Clock& clock, Sound sound);
    ~SquareWaveSpeaker();
    SquareWaveSpeaker(const SquareWaveSpeaker&) = delete;
    SquareWaveSpeaker& operator=(const SquareWaveSpeaker&) = delete;

    // Whether the audio device is open now (it opens for a tone and is closed while quiet for
    // a while).
    bool deviceOpen() const { return device_ != 0; }
    // Queues a square wave of `hertz` for durationMs and returns at once; a wave still
    // playing is heard out first. False when it is not heard: sound is off or no audio
    // device opens.
    bool play(int hertz, int durationMs);
    // The system's short beep; false when it is not heard.
    bool beep();

    // An input wait until the clock shows untilMs (none: no limit) through `wait`, which
    // takes such a deadline too. An audio device quiet for a while is closed on the way, so
    // an idle program keeps no audio thread busy.
    using InputWait = std::function<std::optional<InputEvent>(std::optional<std::int64_t>)>;
    std::optional<InputEvent> waitAround(std::optional<std::int64_t> untilMs,
                                         const InputWait& wait);

    // The samples a wave is made of: signed 16-bit, one channel, at SampleRate.
    static constexpr int SampleRate = 48000;

  private:
    // An open device, opening one (and SDL's audio, the first time) when needed.
    bool ready();
    bool startAudio();
    bool open();
    void close();
    // When the open device may be closed, on the clock.
    std::optional<std::int64_t> closeDue() const;

    const pc::Clock& clock_;
    bool available_ = false;         // sound is on and audio has not failed to start
    bool started_ = false;           // SDL's audio part has been tried
    bool audioInitialised_ = false;  // SDL's audio part is up
    std::uint32_t device_ = 0;       // 0 while no device is open
    std::int64_t silentFrom_ = 0;    // when the last wave queued ends
};

}  // namespace quorvex::frontends
