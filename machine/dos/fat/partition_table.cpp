#include "machine/dos/fat/partition_table.h"

#include <set>

#include "machine/dos/fat/little_endian.h"

namespace quorvex::dos::fat {

namespace {

constexpr std::size_t TableAt = 446, EntryLength = 16, Entries = 4, SectorLength = 512;
constexpr int FirstLogical = 5;
// More logical partitions than any disk tool makes: a chain that goes on is damage.
constexpr int MostLogical = 128;

struct TableEntry {
    std::uint8_t status = 0, type = 0;
    std::uint32_t start = 0, sectors = 0;
};

bool isTable(std::string_view sector) {
    return sector.size() >= SectorLength && static_cast<unsigned char>(sector[510]) == 0x55 &&
           static_cast<unsigned char>(sector[511]) == 0xAA;
}

TableEntry entryAt(std::string_view sector, std::size_t index) {
    std::size_t at = TableAt + index * EntryLength;
    return {static_cast<std::uint8_t>(sector[at]), static_cast<std::uint8_t>(sector[at + 4]),
            get32(sector, at + 8), get32(sector, at + 12)};
}

// The status byte is 0 or 80h in a real table; anything else is boot code or data.
bool isUsed(const TableEntry& entry) {
    return (entry.status == 0x00 || entry.status == 0x80) && entry.type != 0 && entry.start != 0 &&
           entry.sectors != 0;
}

bool isExtended(std::uint8_t type) {
    return type == 0x05 || type == 0x0F || type == 0x85;
}

// The logical partitions of the extended partition that starts at `base`: each link of the
// chain holds one, and where the next link lies from `base`.
void addLogical(DiskSectors& disk, std::uint64_t base, std::vector<Partition>& partitions) {
    std::set<std::uint64_t> seen;
    std::uint64_t link = base;
    for (int number = FirstLogical; number < FirstLogical + MostLogical; ++number) {
        if (!seen.insert(link).second) return;
        std::string sector = disk.read(link * SectorLength, SectorLength);
        if (!isTable(sector)) return;
        TableEntry logical = entryAt(sector, 0);
        if (!isUsed(logical) || isExtended(logical.type)) return;
        partitions.push_back({number, logical.type, link + logical.start, logical.sectors});
        TableEntry next = entryAt(sector, 1);
        if (!isUsed(next) || !isExtended(next.type)) return;
        link = base + next.start;
    }
}

}  // namespace

bool isFatPartitionType(std::uint8_t type) {
    // FAT12; FAT16 under 32 MB; FAT16; FAT32; FAT32 and FAT16 addressed by LBA.
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
           type == 0x0E;
}

std::optional<std::uint32_t> firstFatPartition(std::string_view firstSector) {
    if (!isTable(firstSector)) return std::nullopt;
    for (std::size_t index = 0; index < Entries; ++index) {
        TableEntry entry = entryAt(firstSector, index);
        if (isUsed(entry) && isFatPartitionType(entry.type)) return entry.start;
    }
    return std::nullopt;
}

std::vector<Partition> diskPartitions(DiskSectors& disk) {
    std::vector<Partition> partitions;
    std::string first = disk.read(0, SectorLength);
    if (!isTable(first)) return partitions;
    std::optional<std::uint64_t> extended;
    for (std::size_t index = 0; index < Entries; ++index) {
        TableEntry entry = entryAt(first, index);
        if (!isUsed(entry)) continue;
        if (isExtended(entry.type)) {
            if (!extended) extended = entry.start;
            continue;
        }
        partitions.push_back({static_cast<int>(index) + 1, entry.type, entry.start, entry.sectors});
    }
    if (extended) addLogical(disk, *extended, partitions);
    return partitions;
}

PartitionFound findPartition(DiskSectors& disk, int number) {
    PartitionFound found;
    std::vector<Partition> partitions = diskPartitions(disk);
    if (partitions.empty() && !isTable(disk.read(0, SectorLength))) {
        found.problem = "the disk has no partition table";
        return found;
    }
    for (const Partition& partition : partitions)
        if (partition.number == number) found.partition = partition;
    if (!found.partition) found.problem = "the disk has no partition " + std::to_string(number);
    return found;
}

}  // namespace quorvex::dos::fat
