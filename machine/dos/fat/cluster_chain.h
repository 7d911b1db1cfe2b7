#pragma once
// Following a file's clusters through the FAT, on guard against a damaged table: a chain that
// runs into a free or bad cluster, leaves the volume or comes round to itself ends there.
#include <cstdint>
#include <vector>

#include "machine/dos/fat/fat_table.h"

namespace quorvex::dos::fat {

enum class ChainEnd {
    EndMark,     // the end-of-chain mark: a sound chain
    Free,        // a cluster of the chain is marked free
    Bad,         // a cluster marked bad
    OutOfRange,  // a cluster number outside the volume
    Loop,        // the chain comes back to a cluster it holds
};

struct Chain {
    std::vector<std::uint32_t> clusters;  // as far as the chain is sound
    ChainEnd end = ChainEnd::EndMark;
};

// From `first` (0: the empty chain of an empty file).
Chain followChain(const FatTable& fat, std::uint32_t first);
// The same, a damaged chain thrown as a disk error (72).
std::vector<std::uint32_t> soundChain(const FatTable& fat, std::uint32_t first);

}  // namespace quorvex::dos::fat
