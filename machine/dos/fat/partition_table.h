#pragma once
// Hard-disk images start with a master boot record: the FAT volume is its first FAT partition.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvex::dos::fat {

// The first sector of the first FAT12 or FAT16 partition the record lists; none when the
// sector is not a partition table or lists none.
std::optional<std::uint32_t> firstFatPartition(std::string_view firstSector);

}  // namespace quorvex::dos::fat
