#pragma once
// One copy of the file allocation table, held in memory: entry n says what follows cluster n.
// Values are given in FAT32's terms whatever the type, so callers need not know it: 0 free,
// 0x0FFFFFF7 bad, 0x0FFFFFF8 and above the end of a chain.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "machine/dos/fat/boot_sector.h"

namespace quorvex::dos::fat {

inline constexpr std::uint32_t FreeCluster = 0, BadCluster = 0x0FFFFFF7, EndOfChain = 0x0FFFFFFF;
inline constexpr std::uint32_t FirstCluster = 2;

inline bool isEndOfChain(std::uint32_t value) {
    return value >= 0x0FFFFFF8;
}

class FatTable {
  public:
    // `bytes`: the table as the disk holds it, at least large enough for every cluster.
    FatTable(FatType type, std::uint32_t clusterCount, std::string bytes);

    FatType type() const { return type_; }
    std::uint32_t clusterCount() const { return clusterCount_; }
    // The highest cluster number in use: clusters run from 2 to it.
    std::uint32_t lastCluster() const { return clusterCount_ + 1; }
    bool isCluster(std::uint32_t value) const {
        return value >= FirstCluster && value <= lastCluster();
    }

    std::uint32_t get(std::uint32_t cluster) const;
    void set(std::uint32_t cluster, std::uint32_t value);
    std::uint32_t freeCount() const { return freeCount_; }
    // How many times a cluster in use was freed: what was read of one may be out of date.
    std::uint64_t frees() const { return frees_; }
    // A free cluster, the first at or after the last one taken; none when the disk is full.
    std::optional<std::uint32_t> findFree() const;
    // Where the search for a free cluster goes on from (FAT32 keeps it on the disk).
    std::uint32_t nextFree() const { return searchFrom_; }

    const std::string& bytes() const { return bytes_; }

    // The pieces of the table changed since the last `settled`, by their offset, as they
    // were before: what a commit writes, and what it puts back should it fail part way.
    static constexpr std::size_t PieceBytes = 512;
    const std::map<std::size_t, std::string>& changedPieces() const { return before_; }
    // Whether the table is as it was at the last `settled`.
    bool unchanged() const;
    // The table as it is now is the disk's.
    void settled() { before_.clear(); }

  private:
    // Keeps the piece holding byte `at` as it was, before its first change.
    void remember(std::size_t at);
    std::uint32_t raw(std::uint32_t cluster) const;

    FatType type_;
    std::uint32_t clusterCount_;
    std::string bytes_;                                // the table as written to the disk
    std::map<std::size_t, std::string> before_;        // see changedPieces
    std::uint32_t freeCount_ = 0;                      // free clusters now
    std::uint64_t frees_ = 0;                          // see frees
    mutable std::uint32_t searchFrom_ = FirstCluster;  // where the next free one may be
};

}  // namespace quorvex::dos::fat
