#pragma once
// What FORMAT writes at the start of a new, empty volume: the boot sector, every FAT with only
// its first two entries taken (the media byte, the end mark), and a root directory holding at
// most the volume label.
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos/fat/boot_sector.h"

namespace quorvex::dos::fat {

// The label as a volume keeps it: capitals, at most 11 characters; none when it holds a
// character no label may have.
std::optional<std::string> volumeLabelOf(std::string_view typed);

// The sectors from the boot sector to the end of the root directory. `geometry`'s label
// (empty: none) goes in the boot sector and in the root.
std::string newSystemArea(const Geometry& geometry);

}  // namespace quorvex::dos::fat
