#pragma once
// A moment as DOS writes it in a directory entry, an FCB and the DTA: the date (bits 15-9 the
// year less 1980, 8-5 the month, 4-0 the day) and the time (15-11 hours, 10-5 minutes, 4-0
// seconds halved), in local time; a moment before 1980 is taken as its first day.
#include <cstdint>
#include <ctime>

namespace quorvex::dos::kernel {

struct DosStamp {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

DosStamp dosStampOf(std::time_t when);
std::time_t timeOfDosStamp(DosStamp stamp);

}  // namespace quorvex::dos::kernel
