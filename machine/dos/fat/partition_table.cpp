#include "machine/dos/fat/partition_table.h"

#include "machine/dos/fat/little_endian.h"

namespace quorvex::dos::fat {

namespace {

constexpr std::size_t TableAt = 446, EntryLength = 16, Entries = 4;

bool isFatPartition(unsigned char type) {
    // FAT12; FAT16 under 32 MB; FAT16; FAT16 addressed by LBA.
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E;
}

}  // namespace

std::optional<std::uint32_t> firstFatPartition(std::string_view firstSector) {
    if (firstSector.size() < 512) return std::nullopt;
    if (static_cast<unsigned char>(firstSector[510]) != 0x55 ||
        static_cast<unsigned char>(firstSector[511]) != 0xAA)
        return std::nullopt;
    for (std::size_t index = 0; index < Entries; ++index) {
        std::size_t at = TableAt + index * EntryLength;
        auto status = static_cast<unsigned char>(firstSector[at]);
        auto type = static_cast<unsigned char>(firstSector[at + 4]);
        std::uint32_t start = get32(firstSector, at + 8);
        std::uint32_t sectors = get32(firstSector, at + 12);
        // The status byte is 0 or 80h in a real table; anything else is boot code or data.
        if ((status != 0x00 && status != 0x80) || !isFatPartition(type)) continue;
        if (start == 0 || sectors == 0) continue;
        return start;
    }
    return std::nullopt;
}

}  // namespace quorvex::dos::fat
