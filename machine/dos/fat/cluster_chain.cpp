#include "machine/dos/fat/cluster_chain.h"

#include <algorithm>

#include "machine/failure.h"

namespace quorvex::dos::fat {

Chain followChain(const FatTable& fat, std::uint32_t first) {
    Chain chain;
    if (first == FreeCluster) return chain;
    // A short chain is searched for a cluster it holds; a long one marks them in a map of the
    // volume, which on a large FAT32 volume would cost too much for every file.
    constexpr std::size_t MostSearched = 64;
    std::vector<bool> seen;
    auto holds = [&](std::uint32_t cluster) {
        if (seen.empty() && chain.clusters.size() < MostSearched)
            return std::find(chain.clusters.begin(), chain.clusters.end(), cluster) !=
                   chain.clusters.end();
        if (seen.empty()) {
            seen.resize(std::size_t{fat.lastCluster()} + 1);
            for (std::uint32_t held : chain.clusters) seen[held] = true;
        }
        return static_cast<bool>(seen[cluster]);
    };
    std::uint32_t cluster = first;
    for (;;) {
        if (!fat.isCluster(cluster)) {
            chain.end = ChainEnd::OutOfRange;
            return chain;
        }
        if (holds(cluster)) {
            chain.end = ChainEnd::Loop;
            return chain;
        }
        if (!seen.empty()) seen[cluster] = true;
        chain.clusters.push_back(cluster);
        std::uint32_t next = fat.get(cluster);
        if (isEndOfChain(next)) return chain;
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
