#pragma once
// One drive of the table and the file services it gives: a host directory (fixed or
// removable) or the system drive. `Dos` parses paths against the current directories and
// hands each service the path's names from the drive's root, typed short or long.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/directory_entries.h"
#include "machine/dos/drive_config.h"
#include "machine/dos/file.h"
#include "machine/dos/held_directories.h"
#include "machine/dos/host_identity.h"
#include "machine/dos/pending_file.h"
#include "machine/dos/service_options.h"

namespace quorvex::dos {

using Components = std::vector<std::string>;  // names from a drive's root

class DiskSectors;

class Drive {
  public:
    virtual ~Drive() = default;
    virtual DriveMapping::Kind kind() const = 0;
    virtual bool ready() const = 0;
    virtual std::string label() const = 0;  // empty: no label
    // Gives the disk the label (as volumeLabelOf makes it), or takes it away when empty; a
    // drive whose disk keeps no label refuses (5).
    virtual void setLabel(const std::string& label);
    virtual std::uint32_t serial() const = 0;
    virtual DiskSpace space() const = 0;  // 71 when not ready

    // --- Looking up
    // The short names of an existing directory (76 otherwise).
    virtual Components directory(const Components& path) const = 0;
    // The same for a directory to be made current: 75 when its names cannot be read or
    // searched. Unless a drive has a better way, as directory.
    virtual Components directoryToEnter(const Components& path) const { return directory(path); }
    virtual std::optional<DirectoryEntry> stat(const Components& path) const = 0;
    // The host path of an existing file or directory; empty where there is no host file.
    virtual std::filesystem::path hostPath(const Components& path) const = 0;
    virtual std::optional<HostIdentity> identity(const Components& path) const = 0;
    // The entry's long name, as the host or the disk holds it; none when it has no name but
    // its short one, or is not there. Unless a drive has a better way, from its stat.
    virtual std::optional<std::string> longName(const Components& path) const;
    virtual std::vector<DirectoryEntry> list(const Components& directory,
                                             const ListOptions& options) const = 0;
    // As list, each entry handed to `visit` as it is found (see EntryVisit); unless a drive
    // has a better way, from the whole list.
    virtual void listEach(const Components& directory, const ListOptions& options,
                          const EntryVisit& visit) const;
    // An existing directory held open for a walk (76 otherwise). Unless a drive has a better
    // way, each directory below is listed by its path from the root.
    virtual std::unique_ptr<WalkedDirectory> openDirectory(const Components& path) const;

    // --- Services (their failures as Dos documents them)
    // Removes what writers killed before they ended left hidden in the directory; unless a
    // drive leaves such files, nothing.
    virtual void sweepLeftTemporaries(const Components&) {}
    virtual void makeDirectory(const Components& path) = 0;
    // An empty directory; never the current directory or one above it.
    virtual void removeDirectory(const Components& path) = 0;
    virtual void deleteFiles(const Components& directory, std::string_view pattern) = 0;
    // As Dos::removeTree; `shownPath` is the path's DOS text, for the stop's report.
    virtual std::optional<RemovalStop> removeTree(const Components& path, TreeTop top,
                                                  const std::string& shownPath,
                                                  const std::function<void()>& onEach) = 0;
    virtual void rename(const Components& from, Components to, ExistingName existing) = 0;
    virtual File open(const Components& path, OpenMode mode) = 0;
    // As Dos::openPendingFile: however the drive does it, nothing shows under the name, or
    // under any other, before the file is whole and committed.
    virtual std::unique_ptr<PendingFile> openPendingFile(const Components& path,
                                                         ExistingFile existing) = 0;
    virtual void setAttributes(const Components& path, const AttributeChange& change) = 0;
    virtual void setModified(const Components& path, std::timespec time) = 0;
    // An existing directory held open for many files (76 otherwise). Unless a drive has a
    // better way, each file is reached by its path from the root.
    virtual std::unique_ptr<HeldDirectory> holdDirectory(const Components& path);
    // What was written reaches the disk (a drive that writes through has nothing to do).
    virtual void flush() {}
    // The disk's sectors, for FORMAT and CHKDSK; none where the drive is no disk.
    virtual DiskSectors* sectors() { return nullptr; }

    // The current directory, as short names from the root.
    Components currentDirectory;
};

}  // namespace quorvex::dos
