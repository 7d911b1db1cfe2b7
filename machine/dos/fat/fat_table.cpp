#include "machine/dos/fat/fat_table.h"

#include "machine/dos/fat/little_endian.h"

namespace quorvex::dos::fat {

namespace {

// FAT12 and FAT16 number the same marks with fewer bits; FAT32's top four are reserved.
std::uint32_t widened(FatType type, std::uint32_t value) {
    switch (type) {
        case FatType::Fat12:
            return value >= 0xFF7 ? value | 0x0FFFF000 : value;
        case FatType::Fat16:
            return value >= 0xFFF7 ? value | 0x0FFF0000 : value;
        case FatType::Fat32:
            break;
    }
    return value & 0x0FFFFFFF;
}

}  // namespace

FatTable::FatTable(FatType type, std::uint32_t clusterCount, std::string bytes)
    : type_(type), clusterCount_(clusterCount), bytes_(std::move(bytes)) {
    std::size_t end = (std::size_t{lastCluster()} + 1) * 4;
    if (type_ == FatType::Fat32 && bytes_.size() >= end) {
        // A FAT32 table of millions of entries, counted without decoding each one.
        const auto* entry = reinterpret_cast<const unsigned char*>(bytes_.data());
        for (std::size_t at = std::size_t{FirstCluster} * 4; at < end; at += 4)
            if ((entry[at] | entry[at + 1] | entry[at + 2] | (entry[at + 3] & 0x0F)) == 0)
                ++freeCount_;
        return;
    }
    for (std::uint32_t cluster = FirstCluster; cluster <= lastCluster(); ++cluster)
        if (get(cluster) == FreeCluster) ++freeCount_;
}

std::uint32_t FatTable::raw(std::uint32_t cluster) const {
    if (type_ == FatType::Fat32) return get32(bytes_, std::size_t{cluster} * 4);
    if (type_ == FatType::Fat16) return get16(bytes_, std::size_t{cluster} * 2);
    std::uint32_t pair = get16(bytes_, cluster + cluster / 2);
    return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

std::uint32_t FatTable::get(std::uint32_t cluster) const {
    return widened(type_, raw(cluster));
}

void FatTable::remember(std::size_t at) {
    std::size_t piece = at / PieceBytes * PieceBytes;
    if (piece >= bytes_.size() || before_.count(piece)) return;
    before_.emplace(piece, bytes_.substr(piece, PieceBytes));
}

bool FatTable::unchanged() const {
    for (const auto& [at, piece] : before_)
        if (bytes_.compare(at, piece.size(), piece) != 0) return false;
    return true;
}

void FatTable::set(std::uint32_t cluster, std::uint32_t value) {
    bool wasFree = get(cluster) == FreeCluster;
    std::size_t at = type_ == FatType::Fat32   ? std::size_t{cluster} * 4
                     : type_ == FatType::Fat16 ? std::size_t{cluster} * 2
                                               : cluster + cluster / 2;
    remember(at);
    remember(at + (type_ == FatType::Fat32 ? 3 : 1));
    if (type_ == FatType::Fat32) {
        put32(bytes_, at, (get32(bytes_, at) & 0xF0000000) | (value & 0x0FFFFFFF));
    } else if (type_ == FatType::Fat16) {
        put16(bytes_, at, value & 0xFFFF);
    } else {
        std::uint32_t pair = get16(bytes_, at);
        std::uint32_t twelve = value & 0xFFF;
        pair = cluster % 2 == 0 ? (pair & 0xF000) | twelve : (pair & 0x000F) | twelve << 4;
        put16(bytes_, at, pair);
    }
    bool free = value == FreeCluster;
    if (cluster < FirstCluster || cluster > lastCluster() || wasFree == free) return;
    if (free) {
        ++freeCount_;
        ++frees_;
        if (cluster < searchFrom_) searchFrom_ = cluster;
    } else {
        --freeCount_;
    }
}

std::optional<std::uint32_t> FatTable::findFree() const {
    if (freeCount_ == 0) return std::nullopt;
    for (std::uint32_t step = 0; step < clusterCount_; ++step) {
        // Wraps round to cluster 2. Nothing is reserved: until set is called, the same cluster is
        // found again.
        std::uint32_t cluster = FirstCluster + (searchFrom_ - FirstCluster + step) % clusterCount_;
        if (get(cluster) == FreeCluster) {
            searchFrom_ = cluster;
            return cluster;
        }
    }
    return std::nullopt;
}

}  // namespace quorvex::dos::fat
