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

#include "machine/dos/dos.h"
#include "machine/dos/drive_config.h"
#include "machine/dos/file.h"

namespace quorvex::dos {

using Components = std::vector<std::string>;  // names from a drive's root

class HostCalls;
class DirectoryCache;
class DiskSectors;
struct HostLocation;
class HostDirectory;
class OwnedDescriptor;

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

// A host directory. A removable drive is not ready while its directory is missing, checked at
// every access so a disk "inserted" later is seen.
class HostDrive final : public Drive {
  public:
    HostDrive(DriveMapping::Kind kind, std::filesystem::path hostPath, HostCalls& host,
              DirectoryCache& cache);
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

    DriveMapping::Kind kind_;         // fixed or removable
    std::filesystem::path hostPath_;  // empty: a removable drive with no disk
    std::uint32_t serial_;            // derived from the host path, never 0
    HostCalls& host_;                 // every host call goes through it
    DirectoryCache& cache_;           // names and short names of the directories seen
};

// The read-only drive holding the stand-in programs as small files in its root.
class SystemDrive final : public Drive {
  public:
    explicit SystemDrive(std::vector<std::string> fileNames);
    DriveMapping::Kind kind() const override { return DriveMapping::Kind::System; }
    bool ready() const override { return true; }
    std::string label() const override { return "SYSTEM"; }
    std::uint32_t serial() const override { return 0; }
    DiskSpace space() const override;

    Components directory(const Components& path) const override;
    std::optional<DirectoryEntry> stat(const Components& path) const override;
    std::filesystem::path hostPath(const Components& path) const override;
    std::optional<HostIdentity> identity(const Components&) const override { return {}; }
    std::vector<DirectoryEntry> list(const Components& directory,
                                     const ListOptions& options) const override;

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

    // The bytes a program reads from the file.
    static std::string content(std::string_view fileName);

  private:
    const DirectoryEntry* find(std::string_view name) const;  // case-insensitive
    std::vector<DirectoryEntry> entries_;  // one per stand-in program, sorted by name
};

std::uint32_t serialOfHostPath(const std::filesystem::path& hostPath);

}  // namespace quorvex::dos
