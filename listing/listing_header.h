#pragma once
// The header of the wide listing as the capture reads it back: the directory line is row 4
// when the serial number line is there (row 3, column 2 shows "V"), else row 3; the path runs
// from column 15 to two blanks in a row or the end of the row.
#include <string>

namespace quorvex {
class TextScreen;

int listingHeaderRow(const TextScreen& screen);
std::string readListingDirectory(const TextScreen& screen, int headerRow);

}  // namespace quorvex
