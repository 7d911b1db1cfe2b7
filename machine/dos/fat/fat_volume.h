#pragma once
// A FAT12 or FAT16 volume of an image, mounted: its geometry, the FAT held in memory, and its
// clusters and directories read and written in place. The FAT in memory runs ahead of the
// disk's: clusters are taken there first, and each FAT sector that changed is written to
// every copy, in order, only when commitFat is asked for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/disk_sectors.h"
#include "machine/dos/fat/boot_sector.h"
#include "machine/dos/fat/directory_listing.h"
#include "machine/dos/fat/fat_table.h"

namespace quorvex::dos::fat {

inline constexpr std::uint32_t RootDirectory = 0;         // the cluster number that stands for it
inline constexpr std::size_t MostDirectorySlots = 65536;  // DOS keeps no more in a directory

class FatVolume {
  public:
    // The volume of the image: the one its first sector starts, or the first FAT partition.
    // Nothing when it holds none, `problem` saying why.
    static std::unique_ptr<FatVolume> mount(DiskSectors& image, std::string& problem);

    FatVolume(DiskSectors& image, std::uint64_t start, const Geometry& geometry, FatTable fat);

    const Geometry& geometry() const { return geometry_; }
    FatTable& fat() { return fat_; }
    const FatTable& fat() const { return fat_; }
    DiskSectors& image() { return image_; }
    // Where the volume starts in the image, in bytes.
    std::uint64_t start() const { return start_; }
    std::uint64_t sectorOffset(std::uint64_t sector) const {
        return start_ + sector * geometry_.bytesPerSector;
    }
    std::uint64_t clusterOffset(std::uint32_t cluster) const {
        return sectorOffset(geometry_.dataStart() +
                            std::uint64_t{cluster - FirstCluster} * geometry_.sectorsPerCluster);
    }

    // Bytes of a chain's content from `offset`, in one read for each run of clusters that
    // lie one after the other. The range must lie inside the chain.
    void readChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset, char* buffer,
                   std::size_t count);
    void writeChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                    std::string_view bytes);

    // A directory's slots, the root's fixed sectors or a subdirectory's clusters (72 when its
    // chain is damaged).
    std::string readDirectory(std::uint32_t cluster);
    std::vector<std::uint32_t> directoryChain(std::uint32_t cluster) const;
    // Slots of a directory from `slot` on, written in place.
    void writeSlots(std::uint32_t directory, std::size_t slot, std::string_view bytes);
    // A directory as DOS reads it; the root's is kept from one look to the next.
    DirectoryListing listing(std::uint32_t cluster);
    // The root as its writer has it now, after its last writeSlots.
    void keepRootListing(const DirectoryListing& root) { rootListing_ = root; }

    // Writes each sector of the FAT in memory that differs from the disk's, to every copy.
    // A failure puts back what it had written already, so the copies stay equal. Copies found
    // unequal at the mount are all written whole, from the first.
    void commitFat();
    bool fatCommitted() const { return fat_.bytes() == onDisk_; }
    // Writes the whole FAT in memory to every copy (CHKDSK /F, whose copies may differ).
    void writeEveryFatCopy();

  private:
    DiskSectors& image_;
    std::uint64_t start_;
    Geometry geometry_;
    FatTable fat_;        // as the volume stands now
    std::string onDisk_;  // the first copy as the disk holds it
    // The root directory as the disk holds it, once read: no file's data ever lies there, so
    // only slots written here change it.
    std::optional<std::string> root_;
    std::optional<DirectoryListing> rootListing_;  // root_, read
    bool copiesDiffer_ = false;                    // a FAT copy differs from the first, as mounted
};

}  // namespace quorvex::dos::fat
