#pragma once
// A host directory as a drive, fixed or removable.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "machine/dos/drive.h"

namespace quorvex::dos {

class DirectoryCache;
class HostCalls;
struct HostLocation;
class HostDirectory;
class OwnedDescriptor;

// A host directory. A removable drive is not ready while its directory is missing, checked at
// every access so a disk "inserted" later is seen.
class HostDrive final : public Drive {
  public:
    HostDrive(DriveMapping::Kind kind, std::filesystem::path hostPath, HostCalls& host,
              std::shared_ptr<DirectoryCache> cache);
    DriveMapping::Kind kind() const override { return kind_; }
    bool ready() const override;
    std::string label() const override { return {}; }
    std::uint32_t serial() const override { return serial_; }
    DiskSpace space() const override;

    Components directory(const Components& path) const override;
    Components directoryToEnter(const Components& path) const override;
    std::optional<DirectoryEntry> stat(const Components& path) const override;
    std::filesystem::path hostPath(const Components& path) const override;
    std::optional<HostIdentity> identity(const Components& path) const override;
    std::vector<DirectoryEntry> list(const Components& directory,
                                     const ListOptions& options) const override;
    void listEach(const Components& directory, const ListOptions& options,
                  const EntryVisit& visit) const override;
    std::unique_ptr<WalkedDirectory> openDirectory(const Components& path) const override;

    void sweepLeftTemporaries(const Components& path) override;
    void makeDirectory(const Components& path) override;
    void removeDirectory(const Components& path) override;
    void deleteFiles(const Components& directory, std::string_view pattern) override;
    std::optional<RemovalStop> removeTree(const Components& path, TreeTop top,
                                          const std::string& shownPath,
                                          const std::function<void()>& onEach) override;
    void rename(const Components& from, Components to, ExistingName existing) override;
    File open(const Components& path, OpenMode mode) override;
    std::unique_ptr<PendingFile> openPendingFile(const Components& path,
                                                 ExistingFile existing) override;
    void setAttributes(const Components& path, const AttributeChange& change) override;
    void setModified(const Components& path, std::timespec time) override;
    std::unique_ptr<HeldDirectory> holdDirectory(const Components& path) override;

  private:
    // The host directory behind the root, with its status; 71 when not ready.
    HostLocation root() const;
    // 75 unless what a change touches lies inside the drive (see drive_bounds.h): the file or
    // directory the location names, through a link, or the directory holding its name.
    void requireInside(const HostLocation& location) const;
    void requireNameInside(const HostLocation& location) const;
    // The directory `directory` opened as it was found (see drive_bounds.h), 75 unless it
    // lies inside the drive.
    HostDirectory openToChange(const HostLocation& directory) const;
    // The entry `location`, found at `path`, held open (O_PATH) for a change of its mode,
    // times or kept bits: opened through its directory as found, through no link it was not
    // found to be, and inside the drive.
    OwnedDescriptor openEntryToChange(const Components& path, const HostLocation& location) const;

    DriveMapping::Kind kind_;                      // fixed or removable
    std::filesystem::path hostPath_;               // empty: a removable drive with no disk
    std::uint32_t serial_;                         // derived from the host path, never 0
    HostCalls& host_;                              // every host call goes through it
    std::shared_ptr<DirectoryCache> sharedCache_;  // shared by the host drives of one Dos
    DirectoryCache& cache_;                        // names and short names of the directories seen
};

std::uint32_t serialOfHostPath(const std::filesystem::path& hostPath);

// A cache of names for the host drives of one drive table to share.
std::shared_ptr<DirectoryCache> newDirectoryCache(HostCalls& host);

}  // namespace quorvex::dos
