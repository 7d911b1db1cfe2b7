#include "machine/dos/fat/directory_listing.h"

#include <algorithm>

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

namespace {

// The entries of slots from `from`, where no long name runs on from before, to the end marker
// or, when `through` is given, to the first slot past it where no long name runs on.
struct ReadSlots {
    std::vector<FoundEntry> entries;
    std::optional<FoundEntry> label;
    std::size_t stop = 0;  // the slot it stopped at
    bool ended = false;    // at the end marker
};

ReadSlots readSlots(const DirectoryListing& listing, std::size_t from,
                    std::optional<std::size_t> through) {
    ReadSlots read;
    LongNameReader longName;
    std::size_t longStart = 0;
    std::size_t slot = from;
    for (; slot < listing.slotCount(); ++slot) {
        if (through && slot > *through && !longName.pending()) break;
        std::string_view bytes(listing.slots.data() + slot * EntryBytes, EntryBytes);
        auto first = static_cast<unsigned char>(bytes[0]);
        if (first == EndMarker) {
            read.ended = true;
            break;
        }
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
            if (listing.cluster == 0 && !read.label) read.label = found;
            continue;
        }
        // Only a subdirectory's first two slots may be its "." and ".."; elsewhere such names
        // are damage, and never listed or entered.
        if (isDotName(found.name) && !(listing.cluster != 0 && slot < 2)) continue;
        if (named && isUsableLongName(*named)) found.longName = std::move(*named);
        read.entries.push_back(std::move(found));
    }
    read.stop = slot;
    return read;
}

bool isLiveLongNamePart(std::string_view slot) {
    auto first = static_cast<unsigned char>(slot[0]);
    return first != EndMarker && first != DeletedMarker && decodeEntry(slot).isLongNamePart();
}

}  // namespace

DirectoryListing readListing(std::uint32_t cluster, std::string slots) {
    DirectoryListing listing;
    listing.cluster = cluster;
    listing.slots = std::move(slots);
    ReadSlots read = readSlots(listing, 0, std::nullopt);
    listing.entries = std::move(read.entries);
    listing.label = std::move(read.label);
    listing.end = read.stop;
    return listing;
}

void rereadListing(DirectoryListing& listing, std::size_t first, std::size_t count) {
    std::size_t last = first + count - 1;
    // A change past the end marker makes it tell the directory anew.
    if (count == 0 || first > listing.end) {
        listing = readListing(listing.cluster, std::move(listing.slots));
        return;
    }
    // From where no long name runs into the change: the first slot of any entry it touches,
    // then back over long-name parts before it; through the last slot of any it touches.
    std::size_t from = first, through = last;
    auto touch = [&](const FoundEntry& found) {
        if (found.slot < first || found.firstSlot > last) return;
        from = std::min(from, found.firstSlot);
        through = std::max(through, found.slot);
    };
    // Entries stand in slot order: only those from the first at or after `first` on can be
    // touched, and none past the first that starts after `last`.
    auto firstTouched = std::lower_bound(
        listing.entries.begin(), listing.entries.end(), first,
        [](const FoundEntry& found, std::size_t slot) { return found.slot < slot; });
    for (auto found = firstTouched; found != listing.entries.end() && found->firstSlot <= last;
         ++found)
        touch(*found);
    if (listing.label) touch(*listing.label);
    while (from > 0 &&
           isLiveLongNamePart(
               std::string_view(listing.slots).substr((from - 1) * EntryBytes, EntryBytes)))
        --from;
    // Over the end marker, everything up to the next one is new.
    bool overEnd = last >= listing.end;
    ReadSlots read =
        readSlots(listing, from, overEnd ? std::nullopt : std::optional<std::size_t>(through));
    auto inRead = [&](const FoundEntry& found) {
        return found.slot >= from && found.slot < read.stop;
    };
    // A label read again may leave the first of the labels after it to be the directory's.
    bool labelRead = listing.label && inRead(*listing.label);
    if ((read.ended && read.stop < listing.end && !overEnd) || labelRead) {
        listing = readListing(listing.cluster, std::move(listing.slots));
        return;
    }
    auto firstAfter = std::lower_bound(
        listing.entries.begin(), listing.entries.end(), from,
        [](const FoundEntry& found, std::size_t slot) { return found.slot < slot; });
    auto pastRead = std::find_if(firstAfter, listing.entries.end(),
                                 [&](const FoundEntry& found) { return !inRead(found); });
    auto at = listing.entries.erase(firstAfter, pastRead);
    listing.entries.insert(at, std::make_move_iterator(read.entries.begin()),
                           std::make_move_iterator(read.entries.end()));
    if (read.label && (!listing.label || read.label->slot < listing.label->slot))
        listing.label = std::move(read.label);
    if (overEnd) listing.end = read.stop;
}

}  // namespace quorvex::dos::fat
