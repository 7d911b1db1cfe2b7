#pragma once
// The PC speaker's tones as square waves through SDL's audio, for every front end. Only the
// audio part of SDL is opened. Where no audio device opens, tones are silent.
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

    // Whether tones are heard: sound is on and an audio device opened.
    bool audible() const { return audible_; }
    // Whether the audio device is open now (it is closed while quiet for a while).
    bool deviceOpen() const { return device_ != 0; }
    // Queues a square wave of `hertz` for durationMs and returns at once; a wave still
    // playing is heard out first.
    void play(int hertz, int durationMs);
    // The system's short beep.
    void beep();

    // An input wait until the clock shows untilMs (none: no limit) through `wait`, which
    // takes such a deadline too. An audio device quiet for a while is closed on the way, so
    // an idle program keeps no audio thread busy.
    using InputWait = std::function<std::optional<InputEvent>(std::optional<std::int64_t>)>;
    std::optional<InputEvent> waitAround(std::optional<std::int64_t> untilMs,
                                         const InputWait& wait);

    // The samples a wave is made of: signed 16-bit, one channel, at SampleRate.
    static constexpr int SampleRate = 48000;

  private:
    bool open();
    void close();
    // When the open device may be closed, on the clock.
    std::optional<std::int64_t> closeDue() const;

    const pc::Clock& clock_;
    bool audible_ = false;
    std::uint32_t device_ = 0;       // 0 while no device is open
    std::int64_t silentFrom_ = 0;    // when the last wave queued ends
    bool audioInitialised_ = false;  // SDL's audio part is up
};

}  // namespace quorvex::frontends
