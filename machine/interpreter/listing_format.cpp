#include "machine/interpreter/listing_format.h"

#include <cstdio>

#include "machine/pc/code_page_437.h"
#include "machine/thousands.h"

namespace quorvex::interpreter {

namespace {
constexpr std::string_view LineEnd = "\r\n";

// Pads but never cuts: a text longer than the width comes back whole and pushes the rest of the
// line right.
std::string leftAligned(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) result.append(width - result.size(), ' ');
    return result;
}

// The last two digits, "07" for 2007: one for every date field of every line of a listing.
std::string twoDigits(int number) {
    // The second remainder keeps negative numbers in range: -1 gives -1, then 99. A tm_year of
    // 107, counted from 1900, gives 07.
    int digits = (number % 100 + 100) % 100;
    return {static_cast<char>('0' + digits / 10), static_cast<char>('0' + digits % 10)};
}

// "9:05p", "12:00a".
std::string clockTime(const std::tm& time) {
    // Hours 0 and 12 both leave remainder 0 and must show as 12; hour 21 shows as 9.
    int hour = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
    return std::to_string(hour) + ":" + twoDigits(time.tm_min) + (time.tm_hour < 12 ? "a" : "p");
}
}  // namespace

std::string rightAligned(std::string_view text, std::size_t width) {
    std::string result;
    if (text.size() < width) result.assign(width - text.size(), ' ');
    result.append(text);
    return result;
}

std::string volumeLines(char driveLetter, std::string_view label, std::uint32_t serial) {
    std::string lines = " Volume in drive ";
    lines.push_back(driveLetter);
    if (label.empty()) {
        lines += " has no label";
    } else {
        lines += " is ";
        lines += label;
    }
    lines += LineEnd;
    if (serial != 0) {
        char number[16];
        // The high half comes first: 0x1A2B3C4D prints as 1A2B-3C4D, nine characters and the
        // terminator.
        std::snprintf(number, sizeof number, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                      static_cast<unsigned>(serial & 0xFFFF));
        lines += " Volume Serial Number is ";
        lines += number;
        lines += LineEnd;
    }
    return lines;
}

std::string directoryLine(std::string_view path) {
    std::string line = " Directory of ";
    line += path;
    line += LineEnd;
    return line;
}

std::string wideName(const dos::DirectoryEntry& entry) {
    std::string name = pc::codePage437Text(entry.name);
    if (entry.attributes.directory) return "[" + name + "]";
    return name;
}

// Padding goes in before the next name, not after the last, so a row has no trailing blanks: with
// two names held, the row is filled to 30 characters before the third. This needs names of at most
// 15 characters; a bracketed 8.3 name takes 14. After true, call takeRow before adding again,
// since only that resets the count.
bool WideRows::add(std::string_view name) {
    if (count_ > 0)
        row_.append(static_cast<std::size_t>(WideColumnWidth * count_) - row_.size(), ' ');
    row_.append(name);
    ++count_;
    return count_ == WideNamesPerRow;
}

std::string WideRows::takeRow() {
    if (count_ == 0) return "";
    std::string row = std::move(row_);
    row += LineEnd;
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    row_.clear();
    count_ = 0;
    return row;
}

std::string detailLine(const dos::DirectoryEntry& entry, const std::tm& modified) {
    std::string name = pc::codePage437Text(entry.name);
    std::string base = name;
    std::string extension;
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.front() != '.') {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
    std::string line = leftAligned(base, 8) + " " + leftAligned(extension, 3);
    line += entry.attributes.directory ? std::string("    <DIR>     ")
                                       : rightAligned(withThousands(entry.size), 14);
    line += " " + twoDigits(modified.tm_mon + 1) + "-" + twoDigits(modified.tm_mday) + "-" +
            twoDigits(modified.tm_year);
    line += "  " + rightAligned(clockTime(modified), 6);
    // The name as long-name systems show it, at the right, as DOS 7 lists it.
    line += " " + pc::codePage437Text(entry.longName.empty() ? entry.name : entry.longName);
    line += LineEnd;
    return line;
}

std::string wideSummary(std::uint64_t files, std::uint64_t bytes, std::uint64_t freeBytes) {
    return rightAligned(std::to_string(files), 10) + " file(s)" +
           rightAligned(withThousands(bytes), 15) + " bytes" +
           rightAligned(withThousands(freeBytes), 16) + " bytes free" + std::string(LineEnd);
}

std::string filesSummary(std::uint64_t files, std::uint64_t bytes) {
    return rightAligned(std::to_string(files), 10) + " file(s)" +
           rightAligned(withThousands(bytes), 15) + " bytes" + std::string(LineEnd);
}

// The blank after "dir(s)" makes that text as long as " file(s)", so the numbers of both summary
// lines end in the same column.
std::string directoriesSummary(std::uint64_t directories, std::uint64_t freeBytes) {
    return rightAligned(std::to_string(directories), 10) + " dir(s) " +
           rightAligned(withThousands(freeBytes), 15) + " bytes free" + std::string(LineEnd);
}

}  // namespace quorvex::interpreter
