#include "machine/dos/fat/fat_volume.h"

#include <algorithm>

#include "machine/dos/cut_short_image.h"
#include "machine/dos/fat/cluster_chain.h"
#include "machine/dos/fat/little_endian.h"
#include "machine/dos/fat/partition_table.h"
#include "machine/failure.h"
#include "machine/thousands.h"

namespace quorvex::dos::fat {

namespace {

// The bytes of the FAT a volume uses: enough for every cluster, in whole sectors, never more
// than the table holds.
std::size_t usedFatBytes(const Geometry& geometry) {
    std::size_t entries = std::size_t{geometry.clusterCount()} + 2;
    std::size_t bytes = geometry.type() == FatType::Fat12   ? (entries * 3 + 1) / 2
                        : geometry.type() == FatType::Fat16 ? entries * 2
                                                            : entries * 4;
    std::size_t sector = geometry.bytesPerSector;
    bytes = (bytes + sector - 1) / sector * sector;
    return std::min<std::size_t>(bytes, std::size_t{geometry.sectorsPerFat} * sector);
}

// FAT32's information sector: its three marks, and the free count followed by the next free.
constexpr std::uint32_t FsInfoLead = 0x41615252, FsInfoMiddle = 0x61417272,
                        FsInfoTrail = 0xAA550000;
constexpr std::size_t FsInfoFreeAt = 488;

}  // namespace

std::unique_ptr<FatVolume> FatVolume::mount(DiskSectors& image, int partition,
                                            std::string& problem) {
    std::uint64_t start = 0;
    BootSector boot;
    if (partition != AnyPartition) {
        PartitionFound found = findPartition(image, partition);
        if (!found.partition) {
            problem = found.problem;
            return nullptr;
        }
        start = found.partition->firstSector * SectorBytes;
        boot = readBootSector(image.read(start, SectorBytes));
        if (!boot.geometry) {
            problem =
                "partition " + std::to_string(partition) + " is not a FAT volume: " + boot.problem;
            return nullptr;
        }
    }
    if (partition == AnyPartition) {
        std::string first = image.read(0, SectorBytes);
        boot = readBootSector(first);
        std::optional<std::uint32_t> inPartition;
        if (!boot.geometry) inPartition = firstFatPartition(first);
        if (inPartition) {
            start = std::uint64_t{*inPartition} * SectorBytes;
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
    std::uint64_t fatAt = start + (std::uint64_t{geometry.reservedSectors} +
                                   std::uint64_t{geometry.activeFat()} * geometry.sectorsPerFat) *
                                      geometry.bytesPerSector;
    if (fatAt >= image.size() && image.size() > 0) {
        problem = "the image ends before its FAT";
        return nullptr;
    }
    // A FAT is held whole in memory: one larger than any FAT16's that the image does not
    // even hold is a parameter block to be refused, not hundreds of megabytes to take.
    constexpr std::uint64_t MostAbsentFatBytes = 1 << 20;
    std::size_t fatBytes = usedFatBytes(geometry);
    if (fatBytes > MostAbsentFatBytes && fatAt + fatBytes > image.size()) {
        problem = "the image ends before the end of its FAT";
        return nullptr;
    }
    std::string table = image.read(fatAt, fatBytes);
    FatTable fat(geometry.type(), geometry.clusterCount(), std::move(table));
    auto volume = std::make_unique<FatVolume>(image, start, geometry, std::move(fat));
    volume->fatAt_ = fatAt;
    return volume;
}

bool FatVolume::copiesDiffer() {
    if (copiesDiffer_) return *copiesDiffer_;
    // Asked before the first write of the FAT: the disk's copies are as they were mounted.
    std::string first = image_.read(fatAt_, fat_.bytes().size());
    bool differ = false;
    for (std::uint32_t copy = 1; copy < geometry_.fatCount && !differ; ++copy) {
        std::uint64_t at =
            fatAt_ + std::uint64_t{copy} * geometry_.sectorsPerFat * geometry_.bytesPerSector;
        differ = image_.read(at, first.size()) != first;
    }
    copiesDiffer_ = differ;
    return differ;
}

FatVolume::FatVolume(DiskSectors& image, std::uint64_t start, const Geometry& geometry,
                     FatTable fat)
    : image_(image),
      start_(start),
      imageBytes_(image.size()),
      geometry_(geometry),
      fat_(std::move(fat)) {}

std::string FatVolume::cutShortText() const {
    return "the disk image is shorter than its format: " + withThousands(imageBytes_) + " of " +
           withThousands(formatEnd()) + " bytes";
}

// With clusters of 1024 bytes and the chain 5, 6, 7, 9, reading 2000 bytes from offset 1500 takes
// 1572 bytes from clusters 6 and 7 in one go, then 428 from cluster 9.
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
        // A range that begins past the chain's end makes at() throw before the image is touched.
        image_.read(clusterOffset(chain.at(index)) + within, buffer, length,
                    DiskSectors::PastEnd::Refuse);
        buffer += length;
        offset += length;
        count -= length;
    }
}

void FatVolume::writeChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                           std::string_view bytes) {
    writeChain(chain, offset, bytes, When::Soon);
}

void FatVolume::writeChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                           std::string_view bytes, When when) {
    refuseWhenCutShort();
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
        writeAt(clusterOffset(chain.at(index)) + within, bytes.substr(0, length), when);
        bytes.remove_prefix(length);
        offset += length;
    }
}

std::vector<std::uint32_t> FatVolume::directoryChain(std::uint32_t cluster) const {
    if (cluster == RootDirectory) {
        if (rootIsFixed()) return {};
        cluster = geometry_.rootCluster;
    }
    return soundChain(fat_, cluster);
}

void FatVolume::writeAt(std::uint64_t offset, std::string_view bytes, When when) {
    if (when == When::Now) {
        image_.write(offset, bytes);
        return;
    }
    if (when == When::Soon) {
        image_.writeSoon(offset, bytes);
        return;
    }
    std::uint64_t end = offset + bytes.size();
    // The run that holds or ends at `offset`, grown in place: slots are mostly added in turn.
    auto next = later_.upper_bound(offset);
    if (next != later_.begin()) {
        auto run = std::prev(next);
        std::uint64_t runEnd = run->first + run->second.size();
        if (runEnd >= offset && (next == later_.end() || next->first > end)) {
            std::size_t at = static_cast<std::size_t>(offset - run->first);
            if (runEnd < end) run->second.resize(at + bytes.size());
            run->second.replace(at, bytes.size(), bytes);
            return;
        }
    }
    // Otherwise every run it touches or meets is joined with it.
    auto first = next;
    if (first != later_.begin() &&
        std::prev(first)->first + std::prev(first)->second.size() >= offset)
        --first;
    std::uint64_t start = offset, stop = end;
    auto last = first;
    for (; last != later_.end() && last->first <= end; ++last) {
        start = std::min(start, last->first);
        stop = std::max<std::uint64_t>(stop, last->first + last->second.size());
    }
    std::string joined(static_cast<std::size_t>(stop - start), '\0');
    for (auto run = first; run != last; ++run)
        joined.replace(static_cast<std::size_t>(run->first - start), run->second.size(),
                       run->second);
    joined.replace(static_cast<std::size_t>(offset - start), bytes.size(), bytes);
    later_.erase(first, last);
    later_.emplace(start, std::move(joined));
}

void FatVolume::writeDeferred() {
    if (!deferred()) return;
    commitFat();
    while (!later_.empty()) {
        auto run = later_.begin();
        image_.write(run->first, run->second);
        later_.erase(run);
    }
}

std::string FatVolume::readDirectory(std::uint32_t cluster) {
    // The disk's directories hold what waits before they are read.
    bool kept = cluster == RootDirectory && root_;
    if (!kept && deferred()) writeDeferred();
    if (cluster == RootDirectory && rootIsFixed()) {
        if (!root_)
            root_ = image_.read(sectorOffset(geometry_.rootStart()),
                                std::size_t{geometry_.rootEntries} * 32);
        return *root_;
    }
    // FAT32's root is a chain like any directory's, kept as the fixed root is.
    if (cluster == RootDirectory && root_) return *root_;
    std::vector<std::uint32_t> chain = directoryChain(cluster);
    // DOS reads no more of a directory than its most entries: a damaged chain may run on.
    std::size_t most =
        (MostDirectorySlots * 32 + geometry_.clusterBytes() - 1) / geometry_.clusterBytes();
    if (chain.size() > most) chain.resize(most);
    std::string bytes(chain.size() * geometry_.clusterBytes(), '\0');
    readChain(chain, 0, bytes.data(), bytes.size());
    if (cluster == RootDirectory) root_ = bytes;
    return bytes;
}

void FatVolume::writeSlots(std::uint32_t directory, std::size_t slot, std::string_view bytes) {
    // What waits names files this write may change: it reaches the disk first.
    if (deferred()) writeDeferred();
    writeSlots(directory, slot, bytes, When::Now);
}

void FatVolume::writeSlotsLater(std::uint32_t directory, std::size_t slot, std::string_view bytes) {
    writeSlots(directory, slot, bytes, When::Later);
}

void FatVolume::writeSlots(std::uint32_t directory, std::size_t slot, std::string_view bytes,
                           When when) {
    refuseWhenCutShort();
    std::uint64_t offset = std::uint64_t{slot} * 32;
    if (directory == RootDirectory && !rootIsFixed()) {
        writeChain(directoryChain(RootDirectory), offset, bytes, when);
        if (root_) {
            // A root grown by a cluster has it cleared on the disk already.
            if (root_->size() < offset + bytes.size())
                root_->resize(static_cast<std::size_t>(offset + bytes.size()), '\0');
            root_->replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        }
        rootListing_.reset();
        return;
    }
    if (directory == RootDirectory) {
        if (offset + bytes.size() > std::uint64_t{geometry_.rootEntries} * 32)
            throw Failure(FailureCode::IllegalFunctionCall);
        writeAt(sectorOffset(geometry_.rootStart()) + offset, bytes, when);
        if (root_) root_->replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        rootListing_.reset();
        return;
    }
    if (kept_ && kept_->listing.cluster == directory) kept_.reset();
    writeChain(directoryChain(directory), offset, bytes, when);
}

DirectoryListing* FatVolume::keptListing(std::uint32_t cluster) {
    if (!kept_ || kept_->listing.cluster != cluster || kept_->frees != fat_.frees()) return nullptr;
    if (directoryChain(cluster) != kept_->chain) return nullptr;
    return &kept_->listing;
}

namespace {

// A copy with room for more entries: the writer that takes it over adds to it, and a vector
// just large enough would move every entry to a larger one for each file added.
DirectoryListing roomyCopy(const DirectoryListing& listing) {
    DirectoryListing copy;
    copy.cluster = listing.cluster;
    copy.slots = listing.slots;
    copy.entries.reserve(listing.entries.size() + listing.entries.size() / 4 + 8);
    copy.entries = listing.entries;
    copy.label = listing.label;
    copy.end = listing.end;
    return copy;
}

}  // namespace

void FatVolume::keepListing(const DirectoryListing& listing) {
    if (listing.cluster == RootDirectory) {
        rootListing_ = roomyCopy(listing);
        return;
    }
    kept_.reset();
    try {
        kept_ = KeptListing{roomyCopy(listing), directoryChain(listing.cluster), fat_.frees()};
    } catch (const Failure&) {
        // A damaged chain is read again each time, and refused there.
    }
}

DirectoryListing FatVolume::listing(std::uint32_t cluster) {
    if (cluster != RootDirectory) {
        if (DirectoryListing* kept = keptListing(cluster)) return *kept;
        DirectoryListing read = readListing(cluster, readDirectory(cluster));
        keepListing(read);
        return read;
    }
    if (!rootListing_) rootListing_ = readListing(RootDirectory, readDirectory(RootDirectory));
    return *rootListing_;
}

DirectoryListing FatVolume::takeListing(std::uint32_t cluster) {
    if (cluster != RootDirectory) {
        DirectoryListing* kept = keptListing(cluster);
        if (!kept) return readListing(cluster, readDirectory(cluster));
        DirectoryListing taken = std::move(*kept);
        kept_.reset();
        return taken;
    }
    if (!rootListing_) return listing(cluster);
    DirectoryListing root = std::move(*rootListing_);
    rootListing_.reset();
    return root;
}

std::optional<FoundEntry> FatVolume::find(std::uint32_t cluster, std::string_view typed) {
    const DirectoryListing* here = nullptr;
    DirectoryListing read;
    if (cluster != RootDirectory) {
        here = keptListing(cluster);
        if (!here) {
            read = readListing(cluster, readDirectory(cluster));
            keepListing(read);
            here = &read;
        }
    } else {
        if (!rootListing_) rootListing_ = readListing(RootDirectory, readDirectory(RootDirectory));
        here = &*rootListing_;
    }
    const FoundEntry* found = here->find(typed);
    return found ? std::optional<FoundEntry>(*found) : std::nullopt;
}

void FatVolume::writeBootLabel(const std::string& label) {
    std::vector<std::uint64_t> sectors = {0};
    if (geometry_.backupBootSector != 0 && geometry_.backupBootSector < geometry_.reservedSectors)
        sectors.push_back(geometry_.backupBootSector);
    for (std::uint64_t sector : sectors) {
        std::string boot = image_.read(sectorOffset(sector), SectorBytes);
        // An old parameter block has no field for it: the root's entry alone names the volume.
        if (std::optional<std::size_t> at = bootLabelOffset(boot))
            image_.write(sectorOffset(sector) + *at, label);
    }
    if (geometry_.serial) geometry_.label = label;
}

std::vector<std::uint32_t> FatVolume::writtenCopies() const {
    if (!geometry_.mirrored()) return {geometry_.activeFat()};
    std::vector<std::uint32_t> copies;
    for (std::uint32_t copy = 0; copy < geometry_.fatCount; ++copy) copies.push_back(copy);
    return copies;
}

void FatVolume::writeFreeInformation() {
    if (geometry_.type() != FatType::Fat32 || geometry_.fsInfoSector == 0 ||
        geometry_.fsInfoSector >= geometry_.reservedSectors)
        return;
    std::uint64_t at = sectorOffset(geometry_.fsInfoSector);
    std::string sector = image_.read(at, SectorBytes);
    // A sector without its marks is not the information sector: it is left as it is.
    if (get32(sector, 0) != FsInfoLead || get32(sector, 484) != FsInfoMiddle ||
        get32(sector, 508) != FsInfoTrail)
        return;
    std::string numbers(8, '\0');
    put32(numbers, 0, fat_.freeCount());
    put32(numbers, 4, fat_.nextFree());
    if (sector.compare(FsInfoFreeAt, 8, numbers) != 0) image_.write(at + FsInfoFreeAt, numbers);
}

void FatVolume::refuseWhenCutShort() const {
    if (cutShort()) throw dos::CutShortImage(cutShortText());
}

void FatVolume::refuseUnlessWritable() {
    refuseWhenCutShort();
    if (!image_.writable()) throw Failure(FailureCode::PermissionDenied);
}

void FatVolume::writeEveryFatCopy() {
    refuseWhenCutShort();
    for (std::uint32_t copy : writtenCopies()) image_.write(fatCopyOffset(copy), fat_.bytes());
    fat_.settled();
    copiesDiffer_ = false;
    writeFreeInformation();
}

void FatVolume::commitFat() {
    if (copiesDiffer()) {
        // The copies a kill left unequal are made equal by the first write that follows.
        writeEveryFatCopy();
        copiesDiffer_ = false;
        return;
    }
    const std::string& now = fat_.bytes();
    struct Run {
        std::size_t at, length;
    };
    // The pieces that differ from the disk's, joined where they follow one another.
    std::vector<Run> runs;
    for (const auto& [at, before] : fat_.changedPieces()) {
        if (now.compare(at, before.size(), before) == 0) continue;
        if (!runs.empty() && runs.back().at + runs.back().length == at) {
            runs.back().length += before.size();
        } else {
            runs.push_back({at, before.size()});
        }
    }
    if (runs.empty()) {
        fat_.settled();
        return;
    }
    refuseWhenCutShort();
    std::vector<std::uint64_t> written;  // the copies' offsets of each run reached so far
    try {
        for (std::uint32_t copy : writtenCopies()) {
            for (const Run& run : runs) {
                std::uint64_t offset = fatCopyOffset(copy) + run.at;
                written.push_back(offset);
                image_.write(offset, std::string_view(now).substr(run.at, run.length));
            }
        }
    } catch (...) {
        // The copies stay equal: what reached some of them goes back, as far as the disk
        // lets it. The FAT in memory keeps the change, for the next commit.
        const auto& pieces = fat_.changedPieces();
        try {
            for (std::size_t index = 0; index < written.size(); ++index) {
                const Run& run = runs[index % runs.size()];
                std::string before;
                for (auto piece = pieces.find(run.at);
                     piece != pieces.end() && piece->first < run.at + run.length; ++piece)
                    before += piece->second;
                image_.write(written[index], before);
            }
        } catch (...) {
            // The first failure is the one reported.
        }
        throw;
    }
    fat_.settled();
    writeFreeInformation();
}

}  // namespace quorvex::dos::fat
