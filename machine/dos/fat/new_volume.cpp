/*
 * Builds the opening sectors of an empty volume as one string in memory and writes nothing to a
 * disk itself. The label in the geometry is used unchecked, so typed text must go through
 * volumeLabelOf first.
 */
#include "machine/dos/fat/new_volume.h"

#include <ctime>

#include "machine/ascii.h"
#include "machine/dos/fat/directory_entry.h"
#include "machine/dos/fat/fat_table.h"

namespace quorvex::dos::fat {

std::optional<std::string> volumeLabelOf(std::string_view typed) {
    // Cut before the check: a bad character past the eleventh is dropped, not refused. Empty text
    // gives an empty label.
    std::string label = upperCase(typed.substr(0, 11));
    for (char character : label) {
        // Unsigned, or bytes from 128 up could turn negative and fail as control characters.
        auto byte = static_cast<unsigned char>(character);
        if (byte < 32 || byte == 127 ||
            std::string_view("*?/\\|.,;:+=[]<>\"").find(character) != std::string_view::npos)
            return std::nullopt;
    }
    return label;
}

std::string newSystemArea(const Geometry& geometry) {
    std::size_t sector = geometry.bytesPerSector;
    // Zeros also leave the root directory empty, since a zero first byte ends its listing.
    std::string area(std::size_t{geometry.dataStart()} * sector, '\0');
    area.replace(0, SectorBytes, bootSectorBytes(geometry));
    // FAT entry 0 holds the media byte, entry 1 the end mark; every cluster is free.
    std::string table(std::size_t{geometry.sectorsPerFat} * sector, '\0');
    FatTable fat(geometry.type(), geometry.clusterCount(), std::move(table));
    // Media byte F8h gives 0x0FFFFFF8.
    fat.set(0, 0x0FFFFF00 | geometry.media);
    fat.set(1, EndOfChain);
    for (std::uint32_t copy = 0; copy < geometry.fatCount; ++copy)
        area.replace(
            (geometry.reservedSectors + std::size_t{copy} * geometry.sectorsPerFat) * sector,
            fat.bytes().size(), fat.bytes());
    if (!geometry.label.empty()) {
        ShortEntry label;
        std::string name = geometry.label;
        // Names are space-padded: "DISK1" gets six spaces.
        name.resize(11, ' ');
        std::copy(name.begin(), name.end(), label.name.begin());
        label.attributes = dos_bits::VolumeLabel;
        DosStamp stamp = dosOfTime(std::time(nullptr));
        label.modifiedDate = stamp.date;
        label.modifiedTime = stamp.time;
        area.replace(std::size_t{geometry.rootStart()} * sector, EntryBytes, encodeEntry(label));
    }
    return area;
}

}  // namespace quorvex::dos::fat
