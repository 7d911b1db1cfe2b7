#pragma once
// Hard-disk images start with a master boot record: four primary partitions, one of which may
// be an extended partition holding a chain of logical ones. Numbered as the user names them:
// the primary ones 1 to 4 by their place in the table, the logical ones from 5 in chain order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/disk_sectors.h"

namespace quorvex::dos::fat {

struct Partition {
    int number = 0;
    std::uint8_t type = 0;
    std::uint64_t firstSector = 0;  // from the start of the disk
    std::uint64_t sectors = 0;
};

bool isFatPartitionType(std::uint8_t type);

// The first sector of the first FAT partition the record lists; none when the sector is not a
// partition table or lists none.
std::optional<std::uint32_t> firstFatPartition(std::string_view firstSector);

// Every partition of the disk, primary and logical, extended ones left out; none when its
// first sector is no partition table.
std::vector<Partition> diskPartitions(DiskSectors& disk);

// Partition `number` of the disk, or why there is none: "the disk has no partition 6".
struct PartitionFound {
    std::optional<Partition> partition;
    std::string problem;
};
PartitionFound findPartition(DiskSectors& disk, int number);

}  // namespace quorvex::dos::fat
