#include "machine/dos/fat/fat_volume.h"

#include <algorithm>

#include "machine/dos/fat/cluster_chain.h"
#include "machine/dos/fat/partition_table.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

namespace {

// The bytes of the FAT a volume uses: enough for every cluster, in whole sectors, never more
// than the table holds.
std::size_t usedFatBytes(const Geometry& geometry) {
    std::size_t entries = geometry.clusterCount() + 2;
    std::size_t bytes = geometry.type() == FatType::Fat12 ? (entries * 3 + 1) / 2 : entries * 2;
    std::size_t sector = geometry.bytesPerSector;
    bytes = (bytes + sector - 1) / sector * sector;
    return std::min<std::size_t>(bytes, std::size_t{geometry.sectorsPerFat} * sector);
}

}  // namespace

std::unique_ptr<FatVolume> FatVolume::mount(DiskSectors& image, std::string& problem) {
    std::string first = image.read(0, SectorBytes);
    std::uint64_t start = 0;
    BootSector boot = readBootSector(first);
    if (!boot.geometry) {
        if (std::optional<std::uint32_t> partition = firstFatPartition(first)) {
            start = std::uint64_t{*partition} * SectorBytes;
            BootSector inner = readBootSector(image.read(start, SectorBytes));
            if (inner.geometry) {
                boot = inner;
            } else {
                problem = "its first FAT partition is not a FAT volume: " + inner.problem;
                return nullptr;
            }
        }
    }
    if (!boot.geometry) {
        problem = boot.problem;
        return nullptr;
    }
    const Geometry& geometry = *boot.geometry;
    std::uint64_t fatAt = start + std::uint64_t{geometry.reservedSectors} * geometry.bytesPerSector;
    if (fatAt >= image.size() && image.size() > 0) {
        problem = "the image ends before its FAT";
        return nullptr;
    }
    std::string table = image.read(fatAt, usedFatBytes(geometry));
    // A write cut short between the copies leaves the first one newest: it is written first.
    bool copiesDiffer = false;
    for (std::uint32_t copy = 1; copy < geometry.fatCount && !copiesDiffer; ++copy) {
        std::uint64_t at =
            fatAt + std::uint64_t{copy} * geometry.sectorsPerFat * geometry.bytesPerSector;
        copiesDiffer = image.read(at, table.size()) != table;
    }
    FatTable fat(geometry.type(), geometry.clusterCount(), std::move(table));
    auto volume = std::make_unique<FatVolume>(image, start, geometry, std::move(fat));
    volume->copiesDiffer_ = copiesDiffer;
    return volume;
}

FatVolume::FatVolume(DiskSectors& image, std::uint64_t start, const Geometry& geometry,
                     FatTable fat)
    : image_(image),
      start_(start),
      geometry_(geometry),
      fat_(std::move(fat)),
      onDisk_(fat_.bytes()) {}

void FatVolume::readChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                          char* buffer, std::size_t count) {
    std::uint32_t unit = geometry_.clusterBytes();
    while (count > 0) {
        std::size_t index = static_cast<std::size_t>(offset / unit);
        std::size_t within = static_cast<std::size_t>(offset % unit);
        // The run of clusters that follow each other on the disk.
        std::size_t last = index;
        while (last + 1 < chain.size() && chain[last + 1] == chain[last] + 1 &&
               (last + 1 - index) * unit - within < count)
            ++last;
        std::size_t length = std::min<std::size_t>(count, (last + 1 - index) * unit - within);
        image_.read(clusterOffset(chain.at(index)) + within, buffer, length,
                    DiskSectors::PastEnd::Refuse);
        buffer += length;
        offset += length;
        count -= length;
    }
}

void FatVolume::writeChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                           std::string_view bytes) {
    std::uint32_t unit = geometry_.clusterBytes();
    while (!bytes.empty()) {
        std::size_t index = static_cast<std::size_t>(offset / unit);
        std::size_t within = static_cast<std::size_t>(offset % unit);
        std::size_t last = index;
        while (last + 1 < chain.size() && chain[last + 1] == chain[last] + 1 &&
               (last + 1 - index) * unit - within < bytes.size())
            ++last;
        std::size_t length =
            std::min<std::size_t>(bytes.size(), (last + 1 - index) * unit - within);
        image_.write(clusterOffset(chain.at(index)) + within, bytes.substr(0, length));
        bytes.remove_prefix(length);
        offset += length;
    }
}

std::vector<std::uint32_t> FatVolume::directoryChain(std::uint32_t cluster) const {
    if (cluster == RootDirectory) return {};
    return soundChain(fat_, cluster);
}

std::string FatVolume::readDirectory(std::uint32_t cluster) {
    if (cluster == RootDirectory) {
        if (!root_)
            root_ = image_.read(sectorOffset(geometry_.rootStart()),
                                std::size_t{geometry_.rootEntries} * 32);
        return *root_;
    }
    std::vector<std::uint32_t> chain = directoryChain(cluster);
    // DOS reads no more of a directory than its most entries: a damaged chain may run on.
    std::size_t most =
        (MostDirectorySlots * 32 + geometry_.clusterBytes() - 1) / geometry_.clusterBytes();
    if (chain.size() > most) chain.resize(most);
    std::string bytes(chain.size() * geometry_.clusterBytes(), '\0');
    readChain(chain, 0, bytes.data(), bytes.size());
    return bytes;
}

void FatVolume::writeSlots(std::uint32_t directory, std::size_t slot, std::string_view bytes) {
    std::uint64_t offset = std::uint64_t{slot} * 32;
    if (directory == RootDirectory) {
        if (offset + bytes.size() > std::uint64_t{geometry_.rootEntries} * 32)
            throw Failure(FailureCode::IllegalFunctionCall);
        image_.write(sectorOffset(geometry_.rootStart()) + offset, bytes);
        if (root_) root_->replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        rootListing_.reset();
        return;
    }
    writeChain(directoryChain(directory), offset, bytes);
}

DirectoryListing FatVolume::listing(std::uint32_t cluster) {
    if (cluster != RootDirectory) return readListing(cluster, readDirectory(cluster));
    if (!rootListing_) rootListing_ = readListing(RootDirectory, readDirectory(RootDirectory));
    return *rootListing_;
}

void FatVolume::writeEveryFatCopy() {
    std::uint64_t fatBytes = std::uint64_t{geometry_.sectorsPerFat} * geometry_.bytesPerSector;
    std::uint64_t first = sectorOffset(geometry_.reservedSectors);
    for (std::uint32_t copy = 0; copy < geometry_.fatCount; ++copy)
        image_.write(first + copy * fatBytes, fat_.bytes());
    onDisk_ = fat_.bytes();
}

void FatVolume::commitFat() {
    if (copiesDiffer_) {
        // The copies a kill left unequal are made equal by the first write that follows.
        writeEveryFatCopy();
        copiesDiffer_ = false;
        return;
    }
    const std::string& now = fat_.bytes();
    std::size_t sector = geometry_.bytesPerSector;
    struct Run {
        std::size_t at, length;
    };
    std::vector<Run> runs;
    for (std::size_t at = 0; at < now.size(); at += sector) {
        std::size_t length = std::min(sector, now.size() - at);
        if (now.compare(at, length, onDisk_, at, length) == 0) continue;
        if (!runs.empty() && runs.back().at + runs.back().length == at) {
            runs.back().length += length;
        } else {
            runs.push_back({at, length});
        }
    }
    if (runs.empty()) return;
    std::uint64_t fatBytes = std::uint64_t{geometry_.sectorsPerFat} * sector;
    std::uint64_t first = sectorOffset(geometry_.reservedSectors);
    struct Written {
        std::uint64_t offset;
        Run run;
    };
    std::vector<Written> written;
    try {
        for (std::uint32_t copy = 0; copy < geometry_.fatCount; ++copy) {
            for (const Run& run : runs) {
                std::uint64_t offset = first + copy * fatBytes + run.at;
                written.push_back({offset, run});
                image_.write(offset, std::string_view(now).substr(run.at, run.length));
            }
        }
    } catch (...) {
        // The copies stay equal: what reached some of them goes back, as far as the disk
        // lets it. The FAT in memory keeps the change, for the next commit.
        for (const Written& undo : written) {
            try {
                image_.write(undo.offset,
                             std::string_view(onDisk_).substr(undo.run.at, undo.run.length));
            } catch (...) {
                break;
            }
        }
        throw;
    }
    onDisk_ = now;
}

}  // namespace quorvex::dos::fat
