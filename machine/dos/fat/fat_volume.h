#pragma once
// A FAT volume of an image, mounted: its geometry, the FAT held in memory, and its clusters
// and directories read and written in place. The FAT in memory runs ahead of the disk's:
// clusters are taken there first, and each FAT sector that changed is written to every copy,
// in order, only when commitFat is asked for; on FAT32 the free count and the next free
// cluster of its information sector follow. The slots naming new files may wait in memory
// too, to be written after the FAT in one write for each run of them.
#include <cstdint>
#include <map>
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
    static std::unique_ptr<FatVolume> mount(DiskSectors& image, std::string& problem) {
        return mount(image, AnyPartition, problem);
    }
    // The same for partition `partition` of a partitioned image (AnyPartition: as above).
    static constexpr int AnyPartition = 0;
    static std::unique_ptr<FatVolume> mount(DiskSectors& image, int partition,
                                            std::string& problem);

    FatVolume(DiskSectors& image, std::uint64_t start, const Geometry& geometry, FatTable fat);

    const Geometry& geometry() const { return geometry_; }
    FatTable& fat() { return fat_; }
    const FatTable& fat() const { return fat_; }
    DiskSectors& image() { return image_; }
    // Where the volume starts in the image, in bytes.
    std::uint64_t start() const { return start_; }
    // An image shorter than its parameter block says is read as far as it goes, never written.
    std::uint64_t formatEnd() const { return start_ + geometry_.volumeBytes(); }
    bool cutShort() const { return imageBytes_ < formatEnd(); }
    // "the disk image is shorter than its format: 102,400 of 1,474,560 bytes"
    std::string cutShortText() const;
    // 70 for an image that may only be read, or one cut short (a CutShortImage).
    void refuseUnlessWritable();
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
    // A file's data, written as DiskSectors::writeSoon writes it.
    void writeChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                    std::string_view bytes);

    // A directory's slots, the root's fixed sectors or a directory's clusters (72 when its
    // chain is damaged).
    std::string readDirectory(std::uint32_t cluster);
    // Its clusters: none for the fixed root of FAT12 and FAT16, which never grows.
    std::vector<std::uint32_t> directoryChain(std::uint32_t cluster) const;
    bool rootIsFixed() const { return geometry_.rootCluster == 0; }
    // Slots of a directory from `slot` on, written in place, after what waits (writeDeferred).
    void writeSlots(std::uint32_t directory, std::size_t slot, std::string_view bytes);
    // The same for slots that name a new file, which may wait with the FAT's changes for
    // writeDeferred: the directory reads as if written.
    void writeSlotsLater(std::uint32_t directory, std::size_t slot, std::string_view bytes);
    // The FAT's changes, then the slots that wait, each run of them in one write; nothing
    // when no slot waits.
    void writeDeferred();
    bool deferred() const { return !later_.empty(); }
    // A directory as DOS reads it; the root's is kept from one look to the next, and so is the
    // last other directory's while its chain is as it was and no cluster was freed since.
    DirectoryListing listing(std::uint32_t cluster);
    // The same, for a writer that changes it and keeps it again (keepRootListing): the root's
    // is handed over, not copied, and read again should the writer fail.
    DirectoryListing takeListing(std::uint32_t cluster);
    // A file or directory of a directory by a typed name, as DirectoryListing::find; the
    // root's looked up where it is kept, without a copy of it.
    std::optional<FoundEntry> find(std::uint32_t cluster, std::string_view typed);
    // A directory as its writer has it now, after its last writeSlots.
    void keepListing(const DirectoryListing& listing);

    // The label field of the boot sector, and of its FAT32 backup, as `label` (11 bytes).
    void writeBootLabel(const std::string& label);

    // Writes each sector of the FAT in memory that differs from the disk's, to every copy.
    // A failure puts back what it had written already, so the copies stay equal. Copies found
    // unequal at the mount are all written whole, from the first.
    void commitFat();
    bool fatCommitted() const { return fat_.unchanged(); }
    // Writes the whole FAT in memory to every copy (CHKDSK /F, whose copies may differ).
    void writeEveryFatCopy();

  private:
    std::uint64_t fatCopyOffset(std::uint32_t copy) const {
        return sectorOffset(geometry_.reservedSectors +
                            std::uint64_t{copy} * geometry_.sectorsPerFat);
    }
    // The copies written: all, or only the one in use where FAT32 says so.
    std::vector<std::uint32_t> writtenCopies() const;
    // FAT32's free count and next free cluster, where the volume keeps them.
    void writeFreeInformation();
    void refuseWhenCutShort() const;  // a CutShortImage
    // Now; Soon, as a file's data, joined with what follows it (DiskSectors::writeSoon);
    // Later, a new file's slots (writeSlotsLater).
    enum class When { Now, Soon, Later };
    void writeSlots(std::uint32_t directory, std::size_t slot, std::string_view bytes, When when);
    void writeChain(const std::vector<std::uint32_t>& chain, std::uint64_t offset,
                    std::string_view bytes, When when);
    void writeAt(std::uint64_t offset, std::string_view bytes, When when);

    DiskSectors& image_;
    std::uint64_t start_;
    std::uint64_t imageBytes_;  // as long as the image was when mounted
    Geometry geometry_;
    FatTable fat_;  // as the volume stands now
    // The root directory as the disk holds it, once read: no file's data ever lies there, so
    // only slots written here change it.
    std::optional<std::string> root_;
    std::optional<DirectoryListing> rootListing_;  // root_, read
    // Whether a FAT copy differs from the first, as mounted: read at the first write, which
    // makes them equal (a write cut short between the copies leaves the first one newest).
    bool copiesDiffer();
    std::optional<bool> copiesDiffer_;
    std::uint64_t fatAt_ = 0;  // the first copy's offset in the image
    struct KeptListing {
        DirectoryListing listing;
        std::vector<std::uint32_t> chain;  // its clusters when it was kept
        std::uint64_t frees = 0;           // the FAT's frees then
    };
    std::optional<KeptListing> kept_;             // the last directory other than the root listed
    std::map<std::uint64_t, std::string> later_;  // slots to write, by their image offset
    // The kept listing of `cluster`, when it still holds.
    DirectoryListing* keptListing(std::uint32_t cluster);
};

}  // namespace quorvex::dos::fat
