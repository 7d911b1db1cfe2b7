#pragma once
// The names a new entry is written with: the 8.3 name alone where it says everything (in
// capitals, or in small letters by byte 12), else a long name with a short name made for it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/fat/directory_entry.h"
#include "machine/dos/fat/directory_listing.h"

namespace quorvex::dos::fat {

struct EntryNames {
    RawName shortName{};
    std::uint8_t caseBits = 0;
    std::vector<std::string> longSlots;  // before the short entry; empty without a long name
    std::size_t slotCount() const { return longSlots.size() + 1; }
};

// 64 for a name no entry can have. `listing` is the directory it goes in, whose short names
// a made one must not meet.
EntryNames entryNames(std::string_view typed, const DirectoryListing& listing);

}  // namespace quorvex::dos::fat
