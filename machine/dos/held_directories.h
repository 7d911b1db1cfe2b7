#pragma once
// A directory held open, for a walk of the tree below it or for many files in it: every drive
// gives both, each reaching what is below through the directory it holds.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/dos/directory_entries.h"
#include "machine/dos/file.h"
#include "machine/dos/host_identity.h"
#include "machine/dos/pending_file.h"

namespace quorvex::dos {

// A directory held open for a walk of the tree below it (Dos::openDirectory): listed as
// Dos::listDirectory lists, and each directory of its listing is opened through it rather than
// looked up again from the drive's root. Each one holds a host descriptor while it lives.
class WalkedDirectory {
  public:
    virtual ~WalkedDirectory() = default;
    // The host directory, through links; nothing where the drive cannot tell (the system drive).
    virtual std::optional<HostIdentity> identity() = 0;
    virtual std::vector<DirectoryEntry> list(const ListOptions& options) = 0;
    // The directory `entry` of this one's listing, through a symbolic link only when the entry
    // is one. Throws the failures of listing it (76 when it is no longer a directory there).
    virtual std::unique_ptr<WalkedDirectory> open(const DirectoryEntry& entry) const = 0;
};

// A directory held open while many files are read from it or made in it (a copy of many files,
// Dos::holdDirectory): found once, each file then reached through it rather than looked up
// again from the drive's root. Names are of files directly in it, typed short or long. Each
// one may hold a host descriptor while it lives.
class HeldDirectory {
  public:
    virtual ~HeldDirectory() = default;
    // As Dos::stat of the name in here, finding out as much as `detail` asks (a drive may
    // find out more).
    virtual std::optional<DirectoryEntry> stat(std::string_view name, AttributeDetail detail) = 0;
    // The file `entry` of this directory's listing, opened to be read as the listing found it,
    // not looked up again: 75 for a directory, FIFO or device (never opened), 53 once it is
    // gone.
    virtual File openListed(const DirectoryEntry& entry) = 0;
    // As Dos::openPendingFile of the name in here. The pending file must not outlive this.
    virtual std::unique_ptr<PendingFile> openPendingFile(std::string_view name,
                                                         ExistingFile existing) = 0;
    // The same, the name checked now and the file itself made by its first file(), which may
    // run on another thread while this directory goes on with other work; commit comes back
    // here. Unless a drive has a better way, the file is made at once.
    virtual std::unique_ptr<PendingFile> preparePendingFile(std::string_view name,
                                                            ExistingFile existing) {
        return openPendingFile(name, existing);
    }
    // As Dos::makeDirectory of the name in here.
    virtual void makeDirectory(std::string_view name) = 0;
    // The directory of that name in here, held open in turn, found through this one (76 when
    // it is not there or is no directory).
    virtual std::unique_ptr<HeldDirectory> holdDirectory(std::string_view name) = 0;
};

}  // namespace quorvex::dos
