// A directory read again around the slots a change wrote gives what reading it whole gives,
// whatever the change: long names split or orphaned, entries over the end marker, labels.
#include <gtest/gtest.h>

#include <random>

#include "machine/dos/fat/directory_listing.h"
#include "machine/dos/fat/long_names.h"

namespace quorvex::dos::fat {
namespace {

std::string shortSlot(const std::string& name, std::uint8_t attributes) {
    ShortEntry entry;
    entry.name = *rawShortName(name);
    entry.attributes = attributes;
    return encodeEntry(entry);
}

// Pieces a write may put down: a named file with its long name, a plain one, a volume label,
// deleted slots, a lone long-name part, a short entry whose long name went, end markers.
std::vector<std::string> pieces(unsigned number) {
    std::string base = "F" + std::to_string(number);
    RawName raw = *rawShortName(base + ".TXT");
    std::vector<std::string> lfn = *longNameSlots("a long name number " + base + ".txt", raw);
    std::string named;
    for (const std::string& slot : lfn) named += slot;
    named += encodeEntry([&] {
        ShortEntry entry;
        entry.name = raw;
        entry.attributes = 0x20;
        return entry;
    }());
    std::string deleted = shortSlot("GONE.TXT", 0x20);
    deleted[0] = static_cast<char>(DeletedMarker);
    return {named,
            shortSlot(base + ".DAT", 0x20),
            shortSlot("LABEL" + std::to_string(number % 10), 0x08),
            deleted + deleted,
            lfn.front(),
            named.substr(EntryBytes),
            std::string(EntryBytes, '\0')};
}

void expectSame(const DirectoryListing& now, const DirectoryListing& whole, int step) {
    ASSERT_EQ(now.entries.size(), whole.entries.size()) << "step " << step;
    for (std::size_t index = 0; index < whole.entries.size(); ++index) {
        const FoundEntry& left = now.entries[index];
        const FoundEntry& right = whole.entries[index];
        EXPECT_EQ(left.slot, right.slot) << "step " << step;
        EXPECT_EQ(left.firstSlot, right.firstSlot) << "step " << step;
        EXPECT_EQ(left.name, right.name) << "step " << step;
        EXPECT_EQ(left.longName, right.longName) << "step " << step;
    }
    EXPECT_EQ(now.label.has_value(), whole.label.has_value()) << "step " << step;
    if (now.label && whole.label) {
        EXPECT_EQ(now.label->slot, whole.label->slot) << "step " << step;
    }
    EXPECT_EQ(now.end, whole.end) << "step " << step;
}

TEST(DirectoryReread, AroundAChangeAsWhole) {
    for (std::uint32_t cluster : {0u, 5u}) {
        std::mt19937 random(cluster + 1);
        DirectoryListing listing = readListing(cluster, std::string(64 * EntryBytes, '\0'));
        for (int step = 0; step < 3000; ++step) {
            std::vector<std::string> choices = pieces(static_cast<unsigned>(step));
            std::string bytes = choices[random() % choices.size()];
            // Mostly where the directory ends, as new entries go.
            std::size_t slots = bytes.size() / EntryBytes;
            std::size_t most = listing.slotCount() - slots;
            std::size_t first =
                random() % 3 == 0 ? std::min(listing.end, most) : random() % (most + 1);
            listing.slots.replace(first * EntryBytes, bytes.size(), bytes);
            rereadListing(listing, first, slots);
            expectSame(listing, readListing(cluster, listing.slots), step);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace quorvex::dos::fat
