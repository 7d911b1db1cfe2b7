/*
 * Reads the host's clocks, and gives both kinds of clock a time of day in hundredths of a second.
 */
#include "machine/pc/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace quorvex::pc {

std::int64_t HostClock::milliseconds() const {
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double HostClock::secondsSinceMidnight() const {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // For 1234567 ms this leaves 567, then 56.
    auto hundredths =
        duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + hundredths / 100.0;
}

double VirtualClock::secondsSinceMidnight() const {
    // Wraps past midnight: start_ 86399 with now_ 2000 gives 1.
    double seconds = std::fmod(start_ + static_cast<double>(now_) / 1000.0, 86400.0);
    // Rounding down keeps 86399.999 at 86399.99, below a full day.
    return std::floor(seconds * 100.0) / 100.0;
}

}  // namespace quorvex::pc
