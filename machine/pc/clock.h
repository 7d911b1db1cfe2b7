#pragma once
// The machine's clock: a monotonic count of milliseconds for waits and tones, and the time of
// day in seconds since midnight. Tests use the virtual clock, which moves only when told to.
#include <cstdint>

namespace quorvex::pc {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t milliseconds() const = 0;    // monotonic
    virtual double secondsSinceMidnight() const = 0;  // 0 to 86399.99, hundredths
};

class HostClock final : public Clock {
  public:
    std::int64_t milliseconds() const override;
    double secondsSinceMidnight() const override;
};

class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(double startSecondsSinceMidnight = 9 * 3600.0)
        : start_(startSecondsSinceMidnight) {}
    std::int64_t milliseconds() const override { return now_; }
    double secondsSinceMidnight() const override;
    void advance(std::int64_t milliseconds) { now_ += milliseconds; }

  private:
    double start_;
    std::int64_t now_ = 0;
};

}  // namespace quorvex::pc
