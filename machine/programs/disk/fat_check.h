#pragma once
// CHKDSK's check of a FAT volume through its disk's sectors: the FAT copies, every chain the
// directory tree holds, lost chains, cross-links, sizes that do not fit their chains, chains
// that leave the volume or run into free clusters, and damaged subdirectory entries; and the
// mending /F makes of each.
#include <cstdint>
#include <memory>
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
    void checkDirectory(std::uint32_t cluster, const std::string& path, int depth);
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
    VolumeUsage usage_;
};

}  // namespace quorvex::programs
