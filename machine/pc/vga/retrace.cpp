/*
 * The phase comes from the time since start_, each frame opening with its retrace. A read that
 * would repeat the last answer within Polling sleeps until the phase changes.
 */
#include "machine/pc/vga/retrace.h"

#include <thread>

namespace quorvex::pc::vga {

namespace {
constexpr std::uint8_t VerticalRetrace = 0x08;
constexpr std::uint8_t DisplayOff = 0x01;
}  // namespace

bool Retrace::inRetrace(Clock::time_point now) const {
    return (now - start_) % Frame < Blank;
}

Retrace::Clock::time_point Retrace::nextChange(Clock::time_point now) const {
    auto phase = (now - start_) % Frame;
    return now + (phase < Blank ? Blank - phase : Frame - phase);
}

std::uint8_t Retrace::read() {
    Clock::time_point now = Clock::now();
    bool retrace = inRetrace(now);
    if (retrace == lastInRetrace_ && now - lastRead_ < Polling) {
        // The same answer to a loop that asks again: wait for the other.
        auto wait = std::chrono::ceil<std::chrono::microseconds>(nextChange(now) - now);
        if (sleep_)
            sleep_(wait);
        else
            std::this_thread::sleep_for(wait);
        ++sleeps_;
        now = Clock::now();
        // Flipped rather than measured again, so the caller sees a change however long the sleep
        // really took.
        retrace = !retrace;
    }
    lastRead_ = now;
    lastInRetrace_ = retrace;
    if (retrace) return VerticalRetrace | DisplayOff;
    // Line ends are not timed: bit 0 simply alternates between reads outside retrace.
    line_ ^= DisplayOff;
    return line_;
}

}  // namespace quorvex::pc::vga
