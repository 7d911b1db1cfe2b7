#pragma once
// The lines of a directory listing as text, without the screen: the header, the wide rows,
// the detail lines and the summaries. Every line ends in CR LF.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "machine/dos/dos.h"

namespace quorvex::interpreter {

inline constexpr int WideColumnWidth = 15;
inline constexpr int WideNamesPerRow = 5;

std::string rightAligned(std::string_view text, std::size_t width);

// " Volume in drive C is LABEL" or "... has no label", then the serial line unless it is 0.
std::string volumeLines(char driveLetter, std::string_view label, std::uint32_t serial);
// " Directory of C:\DOCS".
std::string directoryLine(std::string_view path);

// "[DOCS]" for a directory, "README.TXT" for a file.
std::string wideName(const dos::DirectoryEntry& entry);

// Builds the wide rows: names in 15-column fields, five to a row, each row ended right after
// its last name.
class WideRows {
  public:
    // Adds a name; returns true when it completed a row, which `takeRow` then gives.
    bool add(std::string_view name);
    // The row so far with its line end (empty when no name is waiting), and starts a new one.
    std::string takeRow();

  private:
    std::string row_;  // the names of the row being built
    int count_ = 0;    // how many names it holds
};

// "README   TXT         1,234 03-14-95  9:05p readme.txt" and "DOCS         <DIR>     ...",
// the long name (or the short one) at the right.
std::string detailLine(const dos::DirectoryEntry& entry, const std::tm& modified);

// The wide listing's one summary line: count, " file(s)", bytes, " bytes", free, " bytes free".
std::string wideSummary(std::uint64_t files, std::uint64_t bytes, std::uint64_t freeBytes);
// The detail listing's two summary lines.
std::string filesSummary(std::uint64_t files, std::uint64_t bytes);
std::string directoriesSummary(std::uint64_t directories, std::uint64_t freeBytes);

}  // namespace quorvex::interpreter
