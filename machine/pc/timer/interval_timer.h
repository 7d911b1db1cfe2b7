#pragma once
// The 8253/8254 timer (ports 40h-43h) on the machine's clock: channel 0 raises the timer's
// interrupt line at the rate a program sets (18.2 Hz until then), channel 2 gives the tone
// of the speaker. A count is loaded through its port as the mode word at 43h says (low byte,
// high byte, or both in turn); a count of 0 is 65536. A latch command freezes a count for
// reading.
#include <array>
#include <cstdint>

#include "machine/pc/clock.h"

namespace quorvex::pc {

class IntervalTimer {
  public:
    static constexpr std::uint32_t InputHertz = 1'193'182;
    static constexpr std::uint16_t FirstPort = 0x40, ControlPort = 0x43;

    explicit IntervalTimer(const Clock& clock);

    // Channel 0's periods ended since the last call, at most a few: a machine that was held
    // up does not storm its program with the ticks it missed.
    int ticksDue();
    // The clock's millisecond at which channel 0's next period ends.
    std::int64_t nextTickMs() const;
    // Channel `channel`'s count (1-65536) and the frequency it divides the input into.
    std::uint32_t divisor(int channel) const;
    double hertz(int channel) const { return double{InputHertz} / divisor(channel); }
    // Increases whenever channel 2 is loaded anew, so the speaker knows its tone changed.
    std::uint64_t toneLoads() const { return toneLoads_; }

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

  private:
    struct Channel {
        std::uint32_t reload = 65536;
        int access = 3;  // 1 low byte, 2 high byte, 3 low then high
        int mode = 3;
        bool highNext = false;  // of a two-byte load or read: the high byte comes next
        std::uint8_t lowLoaded = 0;
        bool latched = false;
        std::uint16_t latch = 0;
        std::uint64_t start = 0;  // the input clock at which the count was loaded
    };
    std::uint64_t inputClocks() const;
    std::uint16_t count(const Channel& channel) const;
    void load(int index, std::uint32_t reload);

    const Clock& clock_;
    std::array<Channel, 3> channels_{};
    std::uint64_t ticksCounted_ = 0;  // channel 0's periods since its load, already given
    std::uint64_t toneLoads_ = 0;
};

}  // namespace quorvex::pc
