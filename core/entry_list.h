#pragma once
// EntryList: the names of the directory shown, in the order and form the panel draws them.
// Slots 0 to 260; the entries stand in slots 1 to `count`. An entry beginning with "[" is a
// directory; "[ ROOT DIR ]" and "[ PREV DIR ]" stand for the listing's "[.]" and "[..]".
#include <array>
#include <string>
#include <string_view>

namespace quorvex {

inline bool isDirectoryEntry(std::string_view entry) {
    return !entry.empty() && entry.front() == '[';
}

class EntryList {
  public:
    static constexpr int LastSlot = 260;
    static constexpr int MostEntries = 250;  // from one listing

    // Fails with 9 for a slot outside 0..260.
    const std::string& operator[](int slot) const;
    std::string& at(int slot);
    void append(int slot, char character) { at(slot).push_back(character); }
    // Empties slots 1 to 260 (slot 0 is never used).
    void clear();
    // The special entries get their display names, entries are cut to 12 characters, and the
    // list is sorted by character codes.
    void finishEntries();
    // Slots 1 and 2 four blanks, slot 3 "NO FILES OR DIRECTORIES"; `count` is unchanged.
    void markNothingFound();

    int count = 0;  // EntryCount

  private:
    std::array<std::string, LastSlot + 1> slots_;
};

// SelectionList: the tagged names in click order, or one typed pattern, or "*.*" after tag-all.
class SelectionList {
  public:
    static constexpr int LastSlot = 102;
    const std::string& operator[](int slot) const;  // fails with 9 outside 0..102
    std::string& at(int slot);
    // Stores the name in the next slot; the 103rd fails with 9.
    void add(const std::string& name);
    // Rescan's drop: slot 1 emptied, count 0 (higher slots keep stale names nobody reads).
    void drop();

    int count = 0;  // TagCount

  private:
    std::array<std::string, LastSlot + 1> slots_;
};

}  // namespace quorvex
