#pragma once
// DOS over the host's files: drives A: to Z:, a current drive and a current directory per
// drive, 8.3 names, and the file services. Every failure is a quorvex::Failure with the
// failure number the shell expects (never a raw errno):
//   71 drive not ready, 70 write-protected or locked, 57 other device failure,
//   directories: 75 access refused, 76 any other refusal (no such directory or drive),
//   delete: 53 nothing matches, 75 a match may not be deleted (read-only),
//   rename: 53 file not there, 76 path not there, 58 new name in use or access refused,
//           74 new name on another drive, 64 a wildcard in a name, 5 any other refusal,
//   open: 53 file not found, 76 path not found, 75 access refused, 64 bad name,
//         58 a new file's name in use,
//   attributes: 53 not there, 75 refused, 5 the host cannot keep the attribute there,
//   reading 57, writing 25 (a full disk too).
// Paths are DOS paths as typed: "C:\DOCS\A.TXT", "DOCS\A.TXT", "..\X", "A:", "\".
// Names in paths resolve by short name or long name, case-insensitively, a trailing dot
// ignored; ".." never climbs above a drive's root.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/directory_entries.h"
#include "machine/dos/drive_config.h"
#include "machine/dos/file.h"
#include "machine/dos/held_directories.h"
#include "machine/dos/host_identity.h"
#include "machine/dos/parsed_path.h"
#include "machine/dos/pending_file.h"
#include "machine/dos/service_options.h"
#include "machine/dos/walk_event.h"
#include "machine/failure.h"

namespace quorvex::dos {

class Drive;        // one drive of the table: host, removable or system (dos/drive.h)
class HostCalls;    // every call made to the host (dos/host_calls.h)
class DiskSectors;  // a drive's disk by its bytes (dos/disk_sectors.h)

class Dos {
  public:
    using OpenMode = dos::OpenMode;

    // `systemFiles` are the names of the stand-in programs shown on the system drive. Every
    // host call goes through `host`; by default the real host.
    Dos(const DriveConfig& config, std::vector<std::string> systemFiles);
    Dos(const DriveConfig& config, std::vector<std::string> systemFiles, HostCalls& host);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // --- Drives
    bool driveExists(int drive) const;
    bool driveReady(int drive) const;
    DriveMapping::Kind driveKind(int drive) const;  // drive must exist
    int currentDrive() const { return currentDrive_; }
    // Any existing drive may become current, a drive that is not ready included.
    void setCurrentDrive(int drive);
    // The current directory of a drive, from its root: "\" or "\DOCS\OLD" (short names), at
    // most MostCurrentDirectory characters.
    static constexpr std::size_t MostCurrentDirectory = 64;
    std::string currentDirectory(int drive) const;
    std::string volumeLabel(int drive) const;  // empty: no label
    // A label of at most 11 characters DOS allows in one, or none (empty); 5 for a drive
    // whose disk keeps no label.
    void setVolumeLabel(int drive, const std::string& label);
    std::uint32_t volumeSerial(int drive) const;
    DiskSpace diskSpace(int drive) const;  // 71 when not ready
    // What every drive was given to write reaches its disk: at the end of each command.
    void flush();
    // The sectors of the drive's disk, as DOS's absolute disk reads and writes reach them
    // (FORMAT, CHKDSK); none for a drive that is no disk (a host directory, the system drive).
    DiskSectors* diskSectors(int drive);

    // --- Paths
    // The full path of a typed path, against the current drive and directories. Checks only
    // the drive letter (76 when there is no such drive); nothing is looked up on the host.
    ParsedPath parse(std::string_view path) const;
    // Resolve an existing file or directory to its host path (53 file, 76 path not found,
    // 71 not ready). The system drive has no host files: its paths give an empty host path.
    std::filesystem::path hostPath(std::string_view path) const;
    std::optional<DirectoryEntry> stat(std::string_view path) const;
    // The long name of what the path names (see Drive::longName).
    std::optional<std::string> longName(std::string_view path) const;
    // Every entry of a directory that matches the options' pattern, hidden ones included,
    // sorted by short name; a subdirectory also lists "." and ".." first, whatever the
    // pattern. Unreadable entries (broken links, loops) are skipped; FIFOs and devices are
    // listed as files and never opened.
    std::vector<DirectoryEntry> listDirectory(std::string_view directory,
                                              const ListOptions& options = {}) const;
    // The same, each entry handed to `visit` in that order as it is found, until it returns
    // false: a directory of any size is listed without its entries being held.
    void forEachEntry(std::string_view directory, const ListOptions& options,
                      const EntryVisit& visit) const;
    // Every file and directory below `directory`, depth first in short-name order, each
    // directory entered after its own entry. Symbolic links to directories are reported and
    // never followed, and no directory is entered twice, so a walk always ends. Files are
    // reported when they match the pattern; directories always. Throws the failures of
    // listing `directory` itself.
    void walk(std::string_view directory, const std::function<WalkStep(const WalkEvent&)>& visit,
              const ListOptions& options = {}) const;
    // An existing directory held open for a walk below it; throws the failures of listing it.
    std::unique_ptr<WalkedDirectory> openDirectory(std::string_view directory) const;
    // The host file or directory behind an existing path (through symbolic links); nothing for
    // the system drive or a path that is not there.
    std::optional<HostIdentity> hostIdentity(std::string_view path) const;

    // --- The shell's file services
    // 76 for a directory deeper than DOS keeps as a current directory.
    void changeDirectory(std::string_view path);
    // The hidden temporaries writers killed before they ended left in the directory, removed
    // (as a listing, a change of directory and a write there also do); a failure is none.
    void sweepLeftTemporaries(std::string_view directory);
    void makeDirectory(std::string_view path);
    void removeDirectory(std::string_view path);  // an empty directory
    // Removes a file, or a directory with everything in it, whatever their attributes: a
    // symbolic link is removed as a link and never followed, and a directory on another host
    // file system is never entered. `onEach` is called after each entry goes (it may throw to
    // stop). The first entry that cannot be removed stops the removal, the rest staying as it
    // then stands, and is returned. Throws the failures of finding `path`, and 75 for the root
    // (unless Kept), the system drive, or the current directory of its drive or one above it.
    std::optional<RemovalStop> removeTree(std::string_view path, TreeTop top,
                                          const std::function<void()>& onEach);
    // Delete every ordinary (not hidden, not system, not directory) file matching the pattern.
    void deleteFiles(std::string_view pattern);
    void rename(std::string_view from, std::string_view to,
                ExistingName existing = ExistingName::Refuse);

    // Attributes of a file or directory (see Attributes): each one the change names is set or
    // cleared. Read-only is the host's write permission; clearing it restores the write bits
    // the umask allows.
    void setAttributes(std::string_view path, const AttributeChange& change);
    void setReadOnly(std::string_view path, bool readOnly);
    // The modification time of a file or directory; its access time is left alone.
    void setModified(std::string_view path, std::timespec time);

    // --- Files
    // An open file, closed when the File goes (see file.h); 64 for a wildcard in the name.
    File openFile(std::string_view path, OpenMode mode);
    // The new content of the file `path`, existing or new, written where no one sees it; it
    // takes the name only once whole, as `existing` says (see PendingFile). 58 when a file has
    // the name and Refuse (or Replace a directory or other non-regular file), 75 for a
    // read-only or non-regular file to Rewrite, 64 for a bad new name, 76 for a missing
    // directory, and the open failures of the host.
    std::unique_ptr<PendingFile> openPendingFile(std::string_view path, ExistingFile existing);
    // An existing directory held open for many files in it (76 otherwise).
    std::unique_ptr<HeldDirectory> holdDirectory(std::string_view directory);
    // The file `hostName` of the host directory `hostDirectory`, as a listing of its DOS
    // directory gave them (hostPath and the entry's long name), opened to be read without
    // anything looked up, so that many threads may open files at once: 75 for a name of
    // another directory, a directory, FIFO or device (never opened), 53 once it is gone.
    File openListedHostFile(const std::filesystem::path& hostDirectory,
                            std::string_view hostName) const;
    // Writes `bytes` as the whole content of a file, existing or new (a pending file that
    // rewrites it), so that a failure at any point leaves the old file as it was.
    void replaceFile(std::string_view path, std::string_view bytes);

    // --- Files by handle, as DOS programs hold them
    int open(std::string_view path, OpenMode mode);
    int readByte(int handle);  // -1 at the end
    bool endOfFile(int handle);
    std::string read(int handle, std::size_t count);
    void write(int handle, std::string_view bytes);
    void close(int handle);
    void closeAll();

  private:
    const Drive& drive(int index) const;  // 76 when missing
    Drive& drive(int index);

    HostCalls& host_;                             // every call made to the host
    std::vector<std::unique_ptr<Drive>> drives_;  // 26 slots, null where no drive
    int currentDrive_ = DriveZ;  // the system drive, where the programs are, at start
    struct OpenFile;
    OpenFile* handleFile(int handle);               // 5 when the handle is not open
    std::vector<std::unique_ptr<OpenFile>> files_;  // by handle, from FirstHandle
};

}  // namespace quorvex::dos
