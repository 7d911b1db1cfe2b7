#pragma once
// CHKDSK's check of a FAT volume through its disk's sectors: the FAT copies, every chain the
// directory tree holds, lost chains, cross-links, sizes that do not fit their chains, chains
// that leave the volume or run into free clusters, damaged subdirectory entries and their "."
// and "..", names DOS forbids or that a directory holds twice, impossible attributes and long
// names no entry owns; and the mending /F makes of each, which keeps every file and directory
// it can.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "machine/dos/disk_sectors.h"
#include "machine/dos/fat/directory_listing.h"
#include "machine/dos/fat/fat_volume.h"

namespace quorvex::programs {

// What the files and directories take, as CHKDSK reports it.
struct VolumeUsage {
    std::uint64_t hiddenFiles = 0, hiddenBytes = 0;
    std::uint64_t directories = 0, directoryBytes = 0;
    std::uint64_t userFiles = 0, userBytes = 0;
    std::uint64_t badBytes = 0;
};

// One entry's fault: its path and DOS's line for it.
struct EntryFault {
    std::string path;     // "A:\DIR\X.TXT"
    std::string problem;  // "Allocation error, size adjusted."
};

class FatCheck {
  public:
    // Reads the whole volume; `problem()` says why when the disk holds no FAT volume.
    FatCheck(dos::DiskSectors& disk, char driveLetter);
    ~FatCheck();

    bool isVolume() const { return volume_ != nullptr; }
    const std::string& problem() const { return problem_; }
    const dos::fat::Geometry& geometry() const { return volume_->geometry(); }
    // An image shorter than its format, which is checked but never mended.
    bool cutShort() const { return volume_->cutShort(); }
    std::string cutShortText() const { return volume_->cutShortText(); }

    bool copiesDiffer() const { return copiesDiffer_; }
    const std::vector<EntryFault>& faults() const { return faults_; }
    std::size_t lostUnits() const;
    std::size_t lostChains() const { return lost_.size(); }
    bool anyError() const { return copiesDiffer_ || !faults_.empty() || !lost_.empty(); }
    const VolumeUsage& usage() const { return usage_; }
    std::uint64_t freeUnits() const { return volume_->fat().freeCount(); }

    // /F: each fault mended, the lost chains made files FILE0000.CHK and on in the root (or
    // freed), every FAT copy written alike. The recovered files' count.
    std::size_t repair(bool convertLostChains);

  private:
    struct EntryRepair;
    // A slot mended in place: a new name (its long name dropped), attributes or a size of 0.
    struct SlotPatch {
        std::uint32_t directory = 0;
        std::size_t firstSlot = 0, slot = 0;
        std::optional<dos::fat::RawName> name;
        std::optional<std::uint8_t> attributes;
        bool zeroSize = false;
        bool erase = false;  // the slots are deleted
    };
    // A subdirectory's "." or ".." written anew, what held its slot moved down first.
    struct DotRepair {
        std::uint32_t directory = 0;
        std::size_t slot = 0;
        dos::fat::ShortEntry entry;
    };
    void checkDirectory(std::uint32_t cluster, const std::string& path, int depth);
    // The entries of a directory to check, its damaged names and slots noted for mending.
    std::vector<dos::fat::FoundEntry> entriesToCheck(const dos::fat::DirectoryListing& listing,
                                                     const std::string& path);
    // Whether the subdirectory's "." and ".." lead where they must, noting the mending of one;
    // false when neither is there: the clusters hold no directory.
    bool checkDots(std::uint32_t parent, std::uint32_t cluster, const std::string& path);
    // The entries the listing passes over ("." or ".." out of place, a label bit on a file or
    // directory), and long name parts of no entry, noted for erasing.
    void addUnlisted(const dos::fat::DirectoryListing& listing, const std::vector<bool>& owned,
                     const std::string& path, std::vector<dos::fat::FoundEntry>& entries);
    // Notes the mending of impossible attributes and of a name DOS forbids or `names` holds.
    void mendEntry(dos::fat::FoundEntry& found, const dos::fat::DirectoryListing& listing,
                   const std::set<std::string>& names, const std::string& path);
    bool holdsDots(std::uint32_t cluster);
    void applyPatches();
    void applyDotRepairs();
    void checkEntry(std::uint32_t directory, const dos::fat::FoundEntry& found,
                    const std::string& path, int depth);
    bool checkSubdirectory(std::uint32_t directory, const dos::fat::FoundEntry& found,
                           const std::string& path, int depth);
    // Takes the chain's clusters for `path` up to the first another entry has (reported as a
    // cross-link); how many it took.
    std::size_t claim(const std::vector<std::uint32_t>& chain, const std::string& path);
    void findLostChains();
    void fault(const std::string& path, std::string problem);
    std::size_t convertLost();

    dos::DiskSectors& disk_;
    char letter_;
    std::unique_ptr<dos::fat::FatVolume> volume_;
    std::string problem_;
    bool copiesDiffer_ = false;
    std::vector<EntryFault> faults_;
    // Each cluster's owner, by its place in ownerPaths_: four bytes a cluster, where a path
    // each took gigabytes on the largest FAT32 volumes.
    static constexpr std::uint32_t NoOwner = 0xFFFFFFFF;
    std::vector<std::uint32_t> owners_;
    std::vector<std::string> ownerPaths_;           // the path of each entry that owns clusters
    std::vector<std::uint32_t> entered_;            // directories being checked, outermost first
    std::vector<std::vector<std::uint32_t>> lost_;  // chains no entry owns
    std::vector<EntryRepair> entryRepairs_;
    std::vector<SlotPatch> patches_;
    std::vector<DotRepair> dotRepairs_;
    unsigned renamed_ = 0;  // names given to entries whose own could not stay
    VolumeUsage usage_;
};

}  // namespace quorvex::programs
