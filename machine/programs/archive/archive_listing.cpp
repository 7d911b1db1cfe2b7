// Listing an archive's entries: sizes, ratio, method, date, time and CRC, or briefly.
#include <cstdio>
#include <ctime>

#include "machine/programs/archive/unzip_actions.h"

namespace quorvex::archive {

namespace {

// Methods without a case keep their number, so method 93 is listed as "Unk:93" and the entry still
// gets its line. The caller pads the result to seven columns.
std::string methodName(zip_uint16_t method) {
    switch (method) {
        case ZIP_CM_STORE:
            return "Stored";
        case ZIP_CM_DEFLATE:
            return "DeflatN";
        case ZIP_CM_DEFLATE64:
            return "Defl64";
        case ZIP_CM_BZIP2:
            return "BZip2";
        case ZIP_CM_LZMA:
            return "LZMA";
        case ZIP_CM_XZ:
            return "XZ";
        default:
            return "Unk:" + std::to_string(method);
    }
}

// The percentage saved, rounded down: 300 bytes packed to 100 give 200 * 100 / 300, shown as 66%.
// An empty entry would divide by zero, and one that grew when packed would wrap the unsigned
// subtraction, so both show 0%.
std::string ratioText(std::uint64_t size, std::uint64_t packed) {
    int saved = size == 0 || packed >= size ? 0 : static_cast<int>((size - packed) * 100 / size);
    return rightAligned(static_cast<std::uint64_t>(saved), 4) + "%";
}

// "mm-dd-yy  hh:mm" in local time, as the archive's DOS time was made.
std::string dateAndTime(std::time_t time) {
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, so December 2024 arrives as 11 and 124 and is
    // printed as 12 and 24.
    std::snprintf(text, sizeof text, "%02d-%02d-%02d  %02d:%02d", parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_year % 100, parts.tm_hour, parts.tm_min);
    return text;
}

std::string crcText(std::uint32_t crc) {
    char text[16];
    // Eight digits with leading zeros keep the column straight: 0x1a2b becomes 00001a2b.
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

}  // namespace

void listArchive(ScreenLines& screen, zip_t* zip, ListDetail detail) {
    bool full = detail == ListDetail::Full;
    screen.line(full ? " Length  Method    Size  Ratio   Date    Time    CRC-32   Name"
                     : " Length    Date    Time    Name");
    screen.line(full ? " ------  ------    ----  -----   ----    ----    ------   ----"
                     : " ------    ----    ----    ----");
    std::uint64_t totalSize = 0, totalPacked = 0;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        // An entry that libzip cannot describe gets no line and adds nothing to the size totals;
        // the listing goes on with the next one.
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0) continue;
        totalSize += stat.size;
        totalPacked += stat.comp_size;
        std::string when = dateAndTime(stat.mtime);
        if (full) {
            screen.line(rightAligned(stat.size, 7) + "  " +
                        padded(methodName(stat.comp_method), 7) + rightAligned(stat.comp_size, 7) +
                        " " + ratioText(stat.size, stat.comp_size) + "  " + when + "  " +
                        crcText(stat.crc) + "  " + printable(stat.name));
        } else {
            screen.line(rightAligned(stat.size, 7) + "  " + when + "  " + printable(stat.name));
        }
    }
    std::string files = std::to_string(count) + (count == 1 ? " file" : " files");
    if (full) {
        screen.line(" ------          ------  -----                              -------");
        // The closing ratio comes from the summed sizes, not from an average of the lines above.
        // Entries of 100 packed to 50 and 900 packed to 90 save 50% and 90%, but together 1000
        // packed to 140 save 86%.
        screen.line(rightAligned(totalSize, 7) + "         " + rightAligned(totalPacked, 7) + " " +
                    ratioText(totalSize, totalPacked) + "                              " + files);
    } else {
        screen.line(" ------                      -------");
        screen.line(rightAligned(totalSize, 7) + "                      " + files);
    }
}

}  // namespace quorvex::archive
