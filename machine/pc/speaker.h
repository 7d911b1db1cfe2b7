#pragma once
// The PC speaker: one tone at a time. A tone plays on by itself; the machine makes a second
// tone wait until the first has ended (see Machine::playTone).
#include <cstdint>

namespace quorvex::pc {

// Tone lengths are clock ticks of the PC timer, 18.2 a second.
inline constexpr double TicksPerSecond = 18.2;
inline std::int64_t ticksToMilliseconds(double ticks) {
    return static_cast<std::int64_t>(ticks * 1000.0 / TicksPerSecond + 0.5);
}

class Speaker {
  public:
    // When the tone now playing ends, on the machine's monotonic clock.
    std::int64_t busyUntil() const { return busyUntil_; }
    void start(std::int64_t now, std::int64_t durationMs) { busyUntil_ = now + durationMs; }

  private:
    std::int64_t busyUntil_ = 0;
};

}  // namespace quorvex::pc
