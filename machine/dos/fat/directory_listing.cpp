#include "machine/dos/fat/directory_listing.h"

#include "machine/ascii.h"
#include "machine/dos/fat/long_names.h"
#include "machine/dos/new_name.h"

namespace quorvex::dos::fat {

namespace {

// A long name that could never be typed back or that would change what a path means (a
// separator, a wildcard, "..") is passed over: the short name stands alone.
bool isUsableLongName(std::string_view name) {
    return isValidNewName(name) && name.find_first_of("*?") == std::string_view::npos &&
           !isDotName(name);
}

}  // namespace

std::string FoundEntry::shownLongName() const {
    return longName.empty() ? casedShortName(entry.name, entry.caseBits) : longName;
}

const FoundEntry* DirectoryListing::find(std::string_view typed) const {
    if (isDotName(typed)) return nullptr;
    // Typed in the code page, the name is held in UTF-8.
    std::string name = hostNameOf(typed);
    for (const FoundEntry& found : entries) {
        if (isDotName(found.name)) continue;
        if (equalsIgnoringCase(found.name, name)) return &found;
        if (!found.longName.empty() && equalsIgnoringCase(found.longName, name)) return &found;
    }
    return nullptr;
}

bool DirectoryListing::nameInUse(std::string_view name) const {
    if (find(name)) return true;
    return label && equalsIgnoringCase(label->name, name);
}

std::optional<std::size_t> DirectoryListing::freeRun(std::size_t count) const {
    std::size_t run = 0;
    for (std::size_t slot = 0; slot < slotCount(); ++slot) {
        auto first = static_cast<unsigned char>(slots[slot * EntryBytes]);
        if (first == EndMarker) {
            // Everything after the end marker is free.
            std::size_t start = slot - run;
            if (slotCount() - start >= count) return start;
            return std::nullopt;
        }
        run = first == DeletedMarker ? run + 1 : 0;
        if (run == count) return slot + 1 - count;
    }
    return std::nullopt;
}

DirectoryListing readListing(std::uint32_t cluster, std::string slots) {
    DirectoryListing listing;
    listing.cluster = cluster;
    listing.slots = std::move(slots);
    LongNameReader longName;
    std::size_t longStart = 0;
    for (std::size_t slot = 0; slot < listing.slotCount(); ++slot) {
        std::string_view bytes(listing.slots.data() + slot * EntryBytes, EntryBytes);
        auto first = static_cast<unsigned char>(bytes[0]);
        if (first == EndMarker) break;
        if (first == DeletedMarker) {
            longName.reset();
            continue;
        }
        ShortEntry entry = decodeEntry(bytes);
        if (entry.isLongNamePart()) {
            if (!longName.pending()) longStart = slot;
            longName.add(bytes);
            continue;
        }
        FoundEntry found;
        found.entry = entry;
        found.slot = slot;
        found.firstSlot = longName.pending() ? longStart : slot;
        std::optional<std::string> named = longName.finish(entry.name);
        if (!named) found.firstSlot = slot;  // orphan parts are not this entry's
        found.name = shownShortName(entry.name);
        if (entry.isVolumeLabel()) {
            if (cluster == 0 && !listing.label) listing.label = found;
            continue;
        }
        // Only a subdirectory's first two slots may be its "." and ".."; elsewhere such names
        // are damage, and never listed or entered.
        if (isDotName(found.name) && !(cluster != 0 && slot < 2)) continue;
        if (named && isUsableLongName(*named)) found.longName = std::move(*named);
        listing.entries.push_back(std::move(found));
    }
    return listing;
}

}  // namespace quorvex::dos::fat
