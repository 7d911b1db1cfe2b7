#pragma once
// The input status register at 3DAh: bit 3 is set while the beam flies back to the top, 70
// times a second; bit 0 while the display is not drawing (each line's end, and the whole
// retrace). A program that reads it again and again in a loop waiting for a change sleeps
// until the change comes, so a wait for the retrace takes no core.
#include <chrono>
#include <cstdint>
#include <functional>

namespace quorvex::pc::vga {

class Retrace {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds Frame{14'286};  // 70 Hz
    static constexpr std::chrono::microseconds Blank{1'000};   // of which in retrace
    // Reads closer together than this are a loop that only waits.
    static constexpr std::chrono::microseconds Polling{50};

    // How the wait for a change is slept (by default, the thread sleeps).
    using Sleep = std::function<void(std::chrono::microseconds)>;
    void onSleep(Sleep sleep) { sleep_ = std::move(sleep); }

    std::uint8_t read();
    // Reads that slept, for the benchmarks and tests.
    std::uint64_t sleeps() const { return sleeps_; }

  private:
    bool inRetrace(Clock::time_point now) const;
    Clock::time_point nextChange(Clock::time_point now) const;

    Clock::time_point start_ = Clock::now();
    Clock::time_point lastRead_{};
    bool lastInRetrace_ = false;
    std::uint8_t line_ = 0;  // bit 0 outside retrace, as lines end
    std::uint64_t sleeps_ = 0;
    Sleep sleep_;
};

}  // namespace quorvex::pc::vga
