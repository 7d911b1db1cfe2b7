#pragma once
// EntryList: the names of the directory shown, in the order and form the panel draws them.
// Slots 0 to 260; the entries stand in slots 1 to `count`. An entry beginning with "[" is a
// directory; "[ ROOT DIR ]" and "[ PREV DIR ]" stand for the listing's "[.]" and "[..]".
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "machine/failure.h"

namespace quorvex {

// The listing's "[.]" and "[..]" as the panel shows them.
inline constexpr std::string_view RootEntry = "[ ROOT DIR ]", ParentEntry = "[ PREV DIR ]";

inline bool isDirectoryEntry(std::string_view entry) {
    return !entry.empty() && entry.front() == '[';
}

// Names in slots 0 to Last; a slot outside them fails with 9.
template <int Last>
class NameSlots {
  public:
    static constexpr int LastSlot = Last;
    const std::string& operator[](int slot) const { return slots_[checked(slot)]; }
    std::string& at(int slot) { return slots_[checked(slot)]; }

  private:
    static std::size_t checked(int slot) {
        if (slot < 0 || slot > Last) throw Failure(FailureCode::SubscriptOutOfRange);
        return static_cast<std::size_t>(slot);
    }
    std::array<std::string, Last + 1> slots_;
};

class EntryList : public NameSlots<260> {
  public:
    static constexpr int MostEntries = 250;  // from one listing

    void append(int slot, char character) { at(slot).push_back(character); }
    // Empties slots 1 to 260 (slot 0 is never used).
    void clear();
    // The special entries get their display names, entries are cut to 12 characters, and the
    // list is sorted by character codes.
    void finishEntries();
    // Slots 1 and 2 four blanks, slot 3 "NO FILES OR DIRECTORIES"; `count` is unchanged.
    void markNothingFound();

    int count = 0;  // EntryCount
};

// SelectionList: the tagged names in click order, or one typed pattern, or "*.*" after tag-all.
class SelectionList : public NameSlots<102> {
  public:
    // Stores the name in the next slot; the 103rd fails with 9.
    void add(const std::string& name);
    // Rescan's drop: slot 1 emptied, count 0 (higher slots keep stale names nobody reads).
    void drop();

    int count = 0;  // TagCount
};

}  // namespace quorvex
