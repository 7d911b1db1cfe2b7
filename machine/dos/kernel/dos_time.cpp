/*
 * Packs a moment into DOS's two 16-bit words and unpacks it again, both by the local calendar; an
 * odd second is lost on the way, so 12:00:31 comes back as 12:00:30.
 */
#include "machine/dos/kernel/dos_time.h"

namespace quorvex::dos::kernel {

DosStamp dosStampOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // tm_year counts from 1900, so 80 is 1980. The date given is month 1, day 1 of year 0.
    if (local.tm_year < 80) return {(1 << 5) | 1, 0};
    return {static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                       local.tm_mday),
            static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                       (local.tm_sec / 2))};
}

std::time_t timeOfDosStamp(DosStamp stamp) {
    std::tm local{};
    local.tm_year = (stamp.date >> 9) + 80;
    local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
    local.tm_mday = stamp.date & 0x1F;
    local.tm_hour = stamp.time >> 11;
    local.tm_min = (stamp.time >> 5) & 0x3F;
    local.tm_sec = (stamp.time & 0x1F) * 2;
    // The stamp does not say whether summer time was in force, so mktime is left to decide it.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace quorvex::dos::kernel
