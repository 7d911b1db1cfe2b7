#pragma once
// A FAT directory as DOS reads it: its live entries in disk order with their long names, the
// volume label, and where free slots are.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/fat/directory_entry.h"

namespace quorvex::dos::fat {

struct FoundEntry {
    ShortEntry entry;
    std::string name;           // the short name as shown, in capitals: "README.TXT"
    std::string longName;       // the long name, empty when it has none
    std::size_t slot = 0;       // of the short entry
    std::size_t firstSlot = 0;  // of its first long-name slot; `slot` without one

    // What long-name systems show: the long name, or the short one in its small letters.
    std::string shownLongName() const;
};

struct DirectoryListing {
    std::uint32_t cluster = 0;        // 0: the root
    std::string slots;                // every slot, as read
    std::vector<FoundEntry> entries;  // in disk order, "." and ".." included
    std::optional<FoundEntry> label;  // the root's volume label entry
    std::size_t end = 0;              // the end marker's slot, or the slot count without one

    std::size_t slotCount() const { return slots.size() / EntryBytes; }
    // A file or directory by a typed name, short or long, case-insensitively; never "." or
    // "..", never the label.
    const FoundEntry* find(std::string_view typed) const;
    // The first run of `count` free slots (deleted, or past the end marker).
    std::optional<std::size_t> freeRun(std::size_t count) const;
    // Whether any entry, short or long, already has this name.
    bool nameInUse(std::string_view name) const;
};

DirectoryListing readListing(std::uint32_t cluster, std::string slots);
// After `count` slots from `first` were changed in `listing.slots`: its entries as readListing
// would give them, only the slots around the change read again.
void rereadListing(DirectoryListing& listing, std::size_t first, std::size_t count);

}  // namespace quorvex::dos::fat
