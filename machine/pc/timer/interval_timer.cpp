/*
 * Nothing here is stepped: each channel remembers the input clock at which its count was loaded,
 * and its present count is worked out from the clocks passed since. Port writes set the byte order
 * through the control port and then load a count, which restarts the period; port reads give the
 * live count or a latched one. Channel 0's finished periods become ticks, with ticksCounted_
 * holding how many were already accounted for since the load.
 */
#include "machine/pc/timer/interval_timer.h"

#include <algorithm>

namespace quorvex::pc {

namespace {
constexpr int MostTicksAtOnce = 4;
constexpr int ReadBack = 3;
}  // namespace

IntervalTimer::IntervalTimer(const Clock& clock) : clock_(clock) {
    for (Channel& channel : channels_) channel.start = inputClocks();
}

std::uint64_t IntervalTimer::inputClocks() const {
    auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(0, clock_.milliseconds()));
    // Multiplying before dividing keeps the fraction of a clock in each millisecond: 55 ms give
    // 65625 clocks.
    return ms * InputHertz / 1000;
}

std::uint32_t IntervalTimer::divisor(int channel) const {
    return channels_[static_cast<std::size_t>(channel)].reload;
}

int IntervalTimer::ticksDue() {
    const Channel& channel = channels_[0];
    std::uint64_t periods = (inputClocks() - channel.start) / channel.reload;
    if (periods <= ticksCounted_) return 0;
    std::uint64_t due = periods - ticksCounted_;
    // Every finished period is marked as given, even those above the limit: with 10 due, this call
    // returns 4 and the other 6 are dropped.
    ticksCounted_ = periods;
    return static_cast<int>(std::min<std::uint64_t>(due, MostTicksAtOnce));
}

std::int64_t IntervalTimer::nextTickMs() const {
    const Channel& channel = channels_[0];
    std::uint64_t end = channel.start + (ticksCounted_ + 1) * channel.reload;
    // The first millisecond at which the input clock has reached the end.
    return static_cast<std::int64_t>((end * 1000 + InputHertz - 1) / InputHertz);
}

std::uint16_t IntervalTimer::count(const Channel& channel) const {
    std::uint64_t elapsed = (inputClocks() - channel.start) % channel.reload;
    // Runs from reload down to 1; a full 65536 becomes 0 in 16 bits, the value a program loads for
    // it.
    return static_cast<std::uint16_t>(channel.reload - elapsed);
}

void IntervalTimer::load(int index, std::uint32_t reload) {
    Channel& channel = channels_[static_cast<std::size_t>(index)];
    channel.reload = reload == 0 ? 65536 : reload;
    channel.start = inputClocks();
    if (index == 0) ticksCounted_ = 0;
    if (index == 2) ++toneLoads_;
}

std::uint8_t IntervalTimer::read(std::uint16_t port) {
    if (port == ControlPort) return 0xFF;
    Channel& channel = channels_[port - FirstPort];
    std::uint16_t value = channel.latched ? channel.latch : count(channel);
    bool high = channel.access == 2 || (channel.access == 3 && channel.highNext);
    if (channel.access == 3) channel.highNext = !channel.highNext;
    // highNext is already flipped here, so false means the high byte has just been read: a
    // two-byte latch outlives its low byte.
    if (channel.access != 3 || !channel.highNext) channel.latched = false;
    return static_cast<std::uint8_t>(high ? value >> 8 : value);
}

void IntervalTimer::write(std::uint16_t port, std::uint8_t value) {
    if (port == ControlPort) {
        int index = value >> 6;
        if (index == ReadBack) return;
        Channel& channel = channels_[static_cast<std::size_t>(index)];
        int access = (value >> 4) & 3;
        channel.highNext = false;
        if (access == 0) {  // latch the count as it is now
            channel.latch = count(channel);
            channel.latched = true;
            return;
        }
        channel.access = access;
        channel.mode = (value >> 1) & 7;
        channel.latched = false;
        return;
    }
    int index = port - FirstPort;
    Channel& channel = channels_[static_cast<std::size_t>(index)];
    switch (channel.access) {
        case 1:
            load(index, value);
            return;
        case 2:
            load(index, std::uint32_t{value} << 8);
            return;
        default:
            if (!channel.highNext) {
                channel.lowLoaded = value;
                channel.highNext = true;
                return;
            }
            channel.highNext = false;
            // The low byte alone leaves the running period untouched; A9h then 04h load 1193,
            // about 1000 Hz.
            load(index, std::uint32_t{value} << 8 | channel.lowLoaded);
    }
}

}  // namespace quorvex::pc
