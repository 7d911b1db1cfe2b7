#include "listing/listing_header.h"

#include "console/text_screen.h"

namespace quorvex {

namespace {
constexpr int Blank = 32;
constexpr int CapitalV = 86;
constexpr int PathColumn = 15;
constexpr int LastPathColumn = 80;  // the whole row: a DOS path of 66 characters fits
}  // namespace

int listingHeaderRow(const TextScreen& screen) {
    return screen.readCell(3, 2) == CapitalV ? 4 : 3;
}

// A single blank stays part of the path.
std::string readListingDirectory(const TextScreen& screen, int headerRow) {
    std::string directory;
    for (int column = PathColumn; column <= LastPathColumn; ++column) {
        int code = screen.readCell(headerRow, column);
        bool lastColumn = column == LastPathColumn;
        if (code == Blank && (lastColumn || screen.readCell(headerRow, column + 1) == Blank)) break;
        directory.push_back(static_cast<char>(code));
    }
    return directory;
}

}  // namespace quorvex
