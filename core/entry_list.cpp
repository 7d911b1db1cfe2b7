/*
 * Puts a directory listing into display form and keeps the tagged names, with slot bounds enforced
 * by the at() of NameSlots.
 */
#include "core/entry_list.h"

#include <utility>

namespace quorvex {

namespace {
constexpr std::size_t LongestEntry = 12;
const char* const NothingFoundText = "NO FILES OR DIRECTORIES";
const char* const NothingFoundBlank = "    ";

std::string displayName(const std::string& entry) {
    if (entry == "[.]") return std::string(RootEntry);
    if (entry == "[..]") return std::string(ParentEntry);
    return entry.substr(0, LongestEntry);
}
}  // namespace

void EntryList::clear() {
    for (int slot = 1; slot <= LastSlot; ++slot) at(slot).clear();
}

void EntryList::finishEntries() {
    // Renaming comes before the sort: the space after the bracket then puts both special entries
    // ahead of a directory such as "[BIN]".
    for (int slot = 1; slot <= count; ++slot) at(slot) = displayName(at(slot));
    // std::string compares characters as unsigned codes, then by length.
    for (int first = 1; first < count; ++first) {
        for (int later = first + 1; later <= count; ++later) {
            if (at(later) <= at(first)) std::swap(at(later), at(first));
        }
    }
}

void EntryList::markNothingFound() {
    at(1) = NothingFoundBlank;
    at(2) = NothingFoundBlank;
    at(3) = NothingFoundText;
}

void SelectionList::add(const std::string& name) {
    // The slot is written before count moves, so a failing add leaves count at 102.
    at(count + 1) = name;
    ++count;
}

void SelectionList::drop() {
    at(1).clear();
    count = 0;
}

}  // namespace quorvex
