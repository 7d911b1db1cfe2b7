#pragma once
// A file of an image that is open: its entry as it will be written, and its clusters. Every
// handle of the same file shares one, so their sizes and chains never disagree.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "machine/dos/fat/directory_entry.h"
#include "machine/dos/fat/fat_volume.h"
#include "machine/dos/file.h"

namespace quorvex::dos::fat {

struct OpenEntry {
    std::uint32_t directory = RootDirectory;  // the directory holding its entry
    std::optional<std::size_t> slot;          // its short entry; none while it has no name
    ShortEntry entry;                         // as it is to be written
    std::vector<std::uint32_t> chain;         // its clusters, in order
    std::uint64_t mount = 0;                  // the mount of the image it was opened on
    int handles = 0;                          // the streams open on it
    bool entryChanged = false;                // `entry` differs from the disk's
    bool written = false;                     // written since opened: closing stamps the time
    bool timeSet = false;                     // given a time: closing keeps it
    bool removed = false;                     // its entry was deleted while it was open
    // A pending file's place among those opened on the drive, from 1 (0 for any other file):
    // one opened earlier may take the clusters of one opened later, which then fails as on a
    // full disk, so files written at once fill the disk in the order they were opened.
    std::uint64_t order = 0;
    bool starved = false;  // its clusters went to a pending file opened before it
};

// What an open file asks of the drive it lies on.
class FileKeeper {
  public:
    virtual ~FileKeeper() = default;
    // Held for each of a file's operations: the drive is one disk, whoever reads or writes it,
    // and archivers read files from many threads at once.
    virtual std::unique_lock<std::recursive_mutex> hold() = 0;
    // The volume the file lies on; 57 once the image was changed behind its back.
    virtual FatVolume& volumeOf(OpenEntry& file) = 0;
    // Clusters enough for `size` bytes, all taken or none (25 when the disk is full).
    virtual void grow(OpenEntry& file, std::uint64_t size) = 0;
    // Gives back the clusters past the first `clusters`, taken since the last commit.
    virtual void trim(OpenEntry& file, std::size_t clusters) = 0;
    // Cuts the file to `size` bytes at once: its entry first, then the FAT.
    virtual void shrink(OpenEntry& file, std::uint64_t size) = 0;
    // The FAT, then the entry, as the disk is to hold them.
    virtual void commit(OpenEntry& file) = 0;
    // A handle closed: a file with no name, or no entry any more, gives its clusters back
    // with its last handle.
    virtual void closed(OpenEntry& file) = 0;
};

}  // namespace quorvex::dos::fat
