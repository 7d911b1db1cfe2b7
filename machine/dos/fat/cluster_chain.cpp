/*
 * Walks a file's chain from entry to entry, gathering cluster numbers until an end mark or damage
 * stops it; soundChain turns any ending but the mark into an exception.
 */
#include "machine/dos/fat/cluster_chain.h"

#include "machine/failure.h"

namespace quorvex::dos::fat {

Chain followChain(const FatTable& fat, std::uint32_t first) {
    Chain chain;
    if (first == FreeCluster) return chain;
    std::vector<bool> seen(fat.lastCluster() + 1);
    std::uint32_t cluster = first;
    for (;;) {
        // Tested before seen is indexed, since a damaged entry can hold a number beyond its end.
        if (!fat.isCluster(cluster)) {
            chain.end = ChainEnd::OutOfRange;
            return chain;
        }
        if (seen[cluster]) {
            chain.end = ChainEnd::Loop;
            return chain;
        }
        seen[cluster] = true;
        chain.clusters.push_back(cluster);
        std::uint32_t next = fat.get(cluster);
        if (isEndOfChain(next)) return chain;
        // The cluster whose entry reads free is already in the list, and stays there.
        if (next == FreeCluster) {
            chain.end = ChainEnd::Free;
            return chain;
        }
        if (next == BadCluster) {
            chain.end = ChainEnd::Bad;
            return chain;
        }
        cluster = next;
    }
}

std::vector<std::uint32_t> soundChain(const FatTable& fat, std::uint32_t first) {
    Chain chain = followChain(fat, first);
    if (chain.end != ChainEnd::EndMark) throw Failure(FailureCode::DiskMediaError);
    return std::move(chain.clusters);
}

}  // namespace quorvex::dos::fat
