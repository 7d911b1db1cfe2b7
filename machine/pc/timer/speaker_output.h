#pragma once
// The speaker's sound as a program drives it, turned into tones for the front end: while the
// speaker sounds, short tones are queued a little ahead of the clock, so a change of pitch or
// silence is heard within one of them.
#include <cstdint>
#include <optional>

namespace quorvex::pc {

class SpeakerOutput {
  public:
    static constexpr int ChunkMs = 40;
    // A tone is queued once what is queued ends within this.
    static constexpr int LeadMs = 20;

    struct Tone {
        int hertz;
        int durationMs;
    };
    // The pitch the program gives now (0: silent) at the clock's `now`: the tone to queue,
    // if one is due.
    std::optional<Tone> update(std::int64_t now, int hertz);
    // When update is next due while the speaker sounds (none: silent).
    std::optional<std::int64_t> due() const;

  private:
    int hertz_ = 0;
    std::int64_t queuedUntil_ = 0;
};

}  // namespace quorvex::pc
