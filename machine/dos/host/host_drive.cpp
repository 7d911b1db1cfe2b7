// The file services of a drive behind a host directory.
#include "machine/dos/host/host_drive.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "machine/dos/host/directory_cache.h"
#include "machine/dos/host/drive_bounds.h"
#include "machine/dos/host/host_directory.h"
#include "machine/dos/host/host_file_stream.h"
#include "machine/dos/host/host_files.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host/host_temporaries.h"
#include "machine/dos/host/kept_attributes.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/new_name.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// What a delete may reach. Read-only files count as ordinary here, because deleteFiles refuses the
// whole request on one instead of passing over it.
bool isOrdinaryFile(const Attributes& attributes) {
    return !attributes.directory && !attributes.hidden && !attributes.system;
}

bool isBelowOrAt(const Components& inner, const Components& outer) {
    // The size test must come first: std::equal reads as many names of inner as outer has. A\B is
    // below A, but A is not below A\B.
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

}  // namespace

int hostFlags(OpenMode mode) {
    // O_NONBLOCK: a FIFO swapped in at the last moment never blocks the open (regular files
    // ignore the flag).
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // No mode asks for creation here. HostDrive::open adds O_CREAT and O_EXCL when the name was
    // not found, so with these flags alone even a write fails on a missing file.
    switch (mode) {
        case OpenMode::Read:
            return flags | O_RDONLY;
        case OpenMode::Write:
            return flags | O_WRONLY | O_TRUNC;
        case OpenMode::Append:
            return flags | O_WRONLY | O_APPEND;
        case OpenMode::CreateNew:
            return flags | O_WRONLY;
        case OpenMode::Update:
            return flags | O_RDWR;
    }
    return flags;
}

// Opens first and judges afterwards by the descriptor's own status, so a name swapped between the
// lookup and the open cannot pass something other than a regular file.
File openRegularFile(HostCalls& host, int directory, const char* name, int flags) {
    int descriptor = host.openAt(directory, name, flags, 0666);
    if (descriptor < 0) {
        if ((flags & O_EXCL) && errno == EEXIST) throw Failure(FileAlreadyExists);
        throwHostFailure(errno, Service::Open);
    }
    struct stat status {};
    bool checked = host.statusOf(descriptor, status) == 0;
    // Saved at once: closing the file and unlinking the name may overwrite errno before the
    // failure is thrown.
    int error = errno;
    File file(hostFileStream(host, descriptor, checked ? &status : nullptr));
    if (checked && S_ISREG(status.st_mode)) return file;
    // A file this open made (O_EXCL) is taken away again: a failed open leaves nothing behind.
    file = File();
    if (flags & O_EXCL) host.unlinkAt(directory, name);
    if (!checked) throwHostFailure(error, Service::Open);
    throw Failure(PathFileAccessError);
}

// The serial is made from hostPath_, since the parameter has been moved from by then. The cache is
// dereferenced here, so it must not be null.
HostDrive::HostDrive(DriveMapping::Kind kind, std::filesystem::path hostPath, HostCalls& host,
                     std::shared_ptr<DirectoryCache> cache)
    : kind_(kind),
      hostPath_(std::move(hostPath)),
      serial_(serialOfHostPath(hostPath_)),
      host_(host),
      sharedCache_(std::move(cache)),
      cache_(*sharedCache_) {}

bool HostDrive::ready() const {
    if (hostPath_.empty()) return false;
    struct stat status {};
    // Links are followed, so a drive whose host path is a link to a directory is ready. root()
    // makes the same test but throws.
    return host_.status(hostPath_, status, Follow::Links) == 0 && S_ISDIR(status.st_mode);
}

// Asks the host anew on each call, so a directory that has gone is noticed by the next service.
// Methods that call this first report the missing disk before any fault in the path they were
// given.
HostLocation HostDrive::root() const {
    HostLocation location;
    location.hostPath = hostPath_;
    // A removable drive whose directory is missing has no disk in it.
    if (hostPath_.empty() || host_.status(hostPath_, location.status, Follow::Links) != 0 ||
        !S_ISDIR(location.status.st_mode))
        throw Failure(DiskNotReady);
    return location;
}

void HostDrive::requireInside(const HostLocation& location) const {
    requireInsideDrive(host_, hostPath_, location);
}

HostDirectory HostDrive::openToChange(const HostLocation& directory) const {
    // Opened before it is checked, so that the check covers the very directory the change will go
    // into. If the check throws, the object closes the descriptor.
    HostDirectory open = openFoundDirectory(host_, hostPath_, directory);
    requireOpenDirectoryInsideDrive(host_, hostPath_, directory, open.descriptor());
    return open;
}

void HostDrive::requireNameInside(const HostLocation& location) const {
    requireNameInsideDrive(host_, hostPath_, location);
}

DiskSpace HostDrive::space() const {
    struct statvfs volume {};
    if (host_.spaceOf(root().hostPath, volume) != 0) throwHostFailure(errno, Service::Device);
    // Block counts are in units of f_frsize; where a file system reports 0 there, f_bsize stands
    // in.
    std::uint64_t unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
    DiskSpace space;
    // Widened before multiplying, so large volumes do not overflow: 1000 blocks of 4096 bytes give
    // 4096000.
    space.totalBytes = static_cast<std::uint64_t>(volume.f_blocks) * unit;
    // f_bavail leaves out the blocks reserved for privileged users, so this is what an ordinary
    // process can fill.
    space.freeBytes = static_cast<std::uint64_t>(volume.f_bavail) * unit;
    // Clamped, because a plain cast would cut a unit of 2^32 bytes down to 0.
    space.bytesPerCluster = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(unit, std::numeric_limits<std::uint32_t>::max()));
    return space;
}

Components HostDrive::directory(const Components& path) const {
    return locateDirectory(cache_, root(), path).shortNames;
}

Components HostDrive::directoryToEnter(const Components& path) const {
    HostLocation location = locateDirectory(cache_, root(), path);
    sweepLeftTemporariesInDrive(host_, cache_, hostPath_, location);
    // Its names read (the read right), and a name in it looked at (the search right): a
    // directory refusing either would list its refusal, not its names.
    std::optional<HostDirectory> open =
        HostDirectory::open(host_, AT_FDCWD, location.hostPath.c_str(), Follow::Links);
    struct stat inside {};
    if (!open || host_.statusAt(open->descriptor(), ".", inside, Follow::NotLinks) != 0)
        throwHostFailure(errno, Service::Directory);
    return location.shortNames;
}

std::optional<DirectoryEntry> HostDrive::stat(const Components& path) const {
    // Kept outside the try: a missing disk is thrown, while a missing name or a missing directory
    // on the way to it both give nothing.
    HostLocation top = root();
    try {
        std::optional<HostLocation> location = locate(cache_, top, path);
        if (!location) return std::nullopt;
        return entryOf(*location, AttributeDetail::Kept, host_);
    } catch (const Failure& failure) {
        if (failure.code() == PathNotFound) return std::nullopt;
        throw;
    }
}

std::filesystem::path HostDrive::hostPath(const Components& path) const {
    std::optional<HostLocation> location = locate(cache_, root(), path);
    if (!location) throw Failure(FileNotFound);
    return location->hostPath;
}

std::optional<HostIdentity> HostDrive::identity(const Components& path) const {
    // Split as in stat: DiskNotReady still reaches the caller, and only PathNotFound is turned
    // into no identity.
    HostLocation top = root();
    try {
        std::optional<HostLocation> location = locate(cache_, top, path);
        if (!location) return std::nullopt;
        return identityOf(location->status);
    } catch (const Failure& failure) {
        if (failure.code() == PathNotFound) return std::nullopt;
        throw;
    }
}

std::vector<DirectoryEntry> HostDrive::list(const Components& directory,
                                            const ListOptions& options) const {
    HostLocation location = locateDirectory(cache_, root(), directory);
    // Done before the names are listed, so the listing shows the directory as the sweep leaves it.
    sweepLeftTemporariesInDrive(host_, cache_, hostPath_, location);
    // An empty path is the drive's root, which has no "." and ".." entries in DOS; every other
    // directory is listed with them.
    return listHostDirectory(cache_, location,
                             directory.empty() ? DotEntries::Without : DotEntries::With, options);
}

void HostDrive::listEach(const Components& directory, const ListOptions& options,
                         const EntryVisit& visit) const {
    HostLocation location = locateDirectory(cache_, root(), directory);
    sweepLeftTemporariesInDrive(host_, cache_, hostPath_, location);
    // Hands the entries to visit instead of returning them in a vector, with the same rule for the
    // dot entries as list.
    forEachHostEntry(cache_, location, directory.empty() ? DotEntries::Without : DotEntries::With,
                     options, visit);
}

void HostDrive::sweepLeftTemporaries(const Components& path) {
    sweepLeftTemporariesInDrive(host_, cache_, hostPath_, locateDirectory(cache_, root(), path));
}

void HostDrive::makeDirectory(const Components& path) {
    HostLocation top = root();
    if (path.empty()) throw Failure(PathFileAccessError);
    Components parentPath(path.begin(), path.end() - 1);
    std::string name = hostNameOf(path.back());
    HostLocation parent = locateDirectory(cache_, top, parentPath);
    // A file of that name refuses as much as a directory does. This comes before the check of the
    // name's form, so an existing name gives PathFileAccessError even if it could not be newly
    // made.
    if (locateIn(cache_, parent, name)) throw Failure(PathFileAccessError);
    if (!isValidNewName(name) || hasWildcards(name)) throw Failure(PathNotFound);
    HostDirectory open = openToChange(parent);
    if (host_.makeDirectoryAt(open.descriptor(), name.c_str(), 0777) != 0)
        throwHostFailure(errno, Service::Directory);
    // Told only once the host has agreed: a failure thrown above leaves the cache as it was.
    cache_.added(parent.hostPath, name);
}

void HostDrive::removeDirectory(const Components& path) {
    HostLocation top = root();
    if (path.empty()) throw Failure(PathFileAccessError);  // the root
    HostLocation directory = locateDirectory(cache_, top, path);
    // DOS keeps the current directory, and every directory above it, in place.
    if (isBelowOrAt(currentDirectory, directory.shortNames) || directory.link ||
        isReadOnly(directory.status))
        throw Failure(PathFileAccessError);
    requireNameInside(directory);
    Components parentPath(path.begin(), path.end() - 1);
    HostDirectory parent = openToChange(locateDirectory(cache_, top, parentPath));
    // Removed by its host name, relative to the parent held open. Whether it is empty is not
    // tested here; the host's refusal becomes a directory failure.
    if (host_.removeDirectoryAt(parent.descriptor(), directory.longName.c_str()) != 0)
        throwHostFailure(errno, Service::Directory);
    cache_.removed(directory.hostPath.parent_path(), directory.longName);
}

void HostDrive::deleteFiles(const Components& directoryPath, std::string_view pattern) {
    HostLocation directory = locateDirectory(cache_, root(), directoryPath);
    std::vector<DirectoryEntry> matches;
    // Wildcards go through a listing and a plain name through a direct lookup. Either way
    // directories and hidden or system files are passed over silently, so a request matching only
    // those ends as FileNotFound.
    if (hasWildcards(pattern)) {
        ListOptions options;
        options.pattern = std::string(pattern);
        for (DirectoryEntry& entry :
             listHostDirectory(cache_, directory, DotEntries::Without, options))
            if (isOrdinaryFile(entry.attributes)) matches.push_back(std::move(entry));
    } else if (std::optional<HostLocation> single = locateIn(cache_, directory, pattern)) {
        DirectoryEntry entry = entryOf(*single, AttributeDetail::Kept, host_);
        if (isOrdinaryFile(entry.attributes)) matches.push_back(std::move(entry));
    }
    // A link that leads nowhere is a file too: the link goes.
    std::vector<std::string> names;
    for (const DirectoryEntry& match : matches) names.push_back(match.longName);
    for (std::string& broken : brokenLinksIn(cache_, directory, pattern))
        names.push_back(std::move(broken));
    if (names.empty()) throw Failure(FileNotFound);
    // Refuse before touching anything, so a refusal never leaves half the files deleted.
    for (const DirectoryEntry& match : matches)
        if (match.attributes.readOnly) throw Failure(PathFileAccessError);
    HostDirectory open = openToChange(directory);
    for (const std::string& name : names) {
        if (host_.unlinkAt(open.descriptor(), name.c_str()) != 0)
            throwHostFailure(errno, Service::Delete);
        // Told after each unlink and not once at the end, so if a later name fails the cache still
        // matches the files already gone.
        cache_.removed(directory.hostPath, name);
    }
}

// Looks up both ends first, then holds both parent directories open and renames from descriptor to
// descriptor, so a parent path that changes in between cannot redirect the move. Directories can
// be renamed too, but never over an existing entry.
void HostDrive::rename(const Components& from, Components to, ExistingName replace) {
    HostLocation top = root();
    if (from.empty() || to.empty()) throw Failure(IllegalFunctionCall);
    std::optional<HostLocation> old = locate(cache_, top, from);
    if (!old) throw Failure(FileNotFound);
    std::string newName = hostNameOf(to.back());
    // What remains of the path is the directory for the new name; nothing left means the drive's
    // root.
    to.pop_back();
    HostLocation newDirectory = locateDirectory(cache_, top, to);
    if (!isValidNewName(newName)) throw Failure(BadFileName);
    std::optional<HostLocation> existing = locateIn(cache_, newDirectory, newName);
    // A rename that only changes the case of a name finds the file itself.
    bool other = existing && identityOf(existing->status) != identityOf(old->status);
    // Replacing needs both the caller's leave and a regular file at each end.
    if (other && (replace == ExistingName::Refuse || !S_ISREG(existing->status.st_mode) ||
                  !S_ISREG(old->status.st_mode)))
        throw Failure(FileAlreadyExists);
    // A file replaced keeps its host name.
    std::filesystem::path destination =
        other ? existing->hostPath : newDirectory.hostPath / newName;
    // The name already is what was asked for, so nothing is opened or changed.
    if (destination == old->hostPath) return;
    // Checks the directory holding the old name, not what the name leads to, since a link is moved
    // as a link.
    requireNameInside(*old);
    Components oldPath(from.begin(), from.end() - 1);
    HostDirectory oldDirectory = openToChange(locateDirectory(cache_, top, oldPath));
    // Optional because it is filled inside the try, and a HostDirectory cannot be made without a
    // descriptor.
    std::optional<HostDirectory> newOpen;
    try {
        newOpen = openToChange(newDirectory);
    } catch (const Failure& failure) {
        // A new name outside the drive is refused as any name a rename cannot take.
        if (failure.code() == PathFileAccessError) throw Failure(FileAlreadyExists);
        throw;
    }
    // Never replace an existing name, even one that appeared a moment ago; a change of case
    // only replaces the file by itself.
    std::string oldName = old->longName, destinationName = destination.filename().string();
    auto renamed = [&](unsigned flags) {
        return host_.renameAt(oldDirectory.descriptor(), oldName.c_str(), newOpen->descriptor(),
                              destinationName.c_str(), flags);
    };
    // RENAME_NOREPLACE would fail on any name already there, so a replacement that was agreed to,
    // or a change of case, needs the plain rename.
    int result = existing ? renamed(0) : renamed(RENAME_NOREPLACE);
    if (result != 0 && !existing && (errno == EINVAL || errno == ENOSYS)) result = renamed(0);
    if (result != 0) throwHostFailure(errno, Service::Rename);
    // The old name goes before the new one is added, so a change of case, where both stand for one
    // file, ends with the new name present.
    cache_.removed(old->hostPath.parent_path(), old->longName);
    cache_.added(destination.parent_path(), destination.filename().string());
}

// Takes one of two ways, by what the lookup finds. An existing file is opened without O_CREAT, so
// if it has vanished since, the open fails instead of making a new one; a missing file is made
// with O_EXCL, so one that has appeared since is not overwritten.
File HostDrive::open(const Components& path, OpenMode mode) {
    HostLocation top = root();
    if (path.empty()) throw Failure(PathFileAccessError);  // the root
    Components directoryPath(path.begin(), path.end() - 1);
    std::string name = hostNameOf(path.back());
    HostLocation directory = locateDirectory(cache_, top, directoryPath);
    std::optional<HostLocation> existing = locateIn(cache_, directory, name);
    if (existing) {
        // Checked before opening: a FIFO is never opened, a device never touched.
        if (!S_ISREG(existing->status.st_mode)) throw Failure(PathFileAccessError);
        if (mode == OpenMode::CreateNew) throw Failure(FileAlreadyExists);
        // Judged from the status and not left to the host, which lets a privileged process write
        // to a file without write permission.
        if (mode != OpenMode::Read && isReadOnly(existing->status))
            throw Failure(PathFileAccessError);
        // Reading changes nothing, so it needs no bounds check and opens the found path directly,
        // following links.
        if (mode == OpenMode::Read)
            return openRegularFile(host_, AT_FDCWD, existing->hostPath.c_str(), hostFlags(mode));
        requireInside(*existing);
        // Written through its directory as found: a link swapped in on the way leads nowhere,
        // and the name itself is followed only when it was a link.
        HostDirectory open = openToChange(directory);
        return openRegularFile(host_, open.descriptor(), existing->longName.c_str(),
                               hostFlags(mode) | (existing->link ? 0 : O_NOFOLLOW));
    }
    // Write, Append and CreateNew go on to make the file; reading and updating need one that
    // exists.
    if (mode == OpenMode::Read || mode == OpenMode::Update) throw Failure(FileNotFound);
    if (!isValidNewName(name)) throw Failure(BadFileName);
    HostDirectory open = openToChange(directory);
    // If the name has appeared since the lookup, O_EXCL makes this throw FileAlreadyExists, and
    // the cache is not told of a new file.
    File created =
        openRegularFile(host_, open.descriptor(), name.c_str(), hostFlags(mode) | O_CREAT | O_EXCL);
    cache_.added(directory.hostPath, name);
    return created;
}

// Gives setAttributes and setModified a fixed hold on the entry, so that their changes reach what
// was checked here. O_PATH needs no read or write permission on the file and does not open a FIFO
// or device for use.
OwnedDescriptor HostDrive::openEntryToChange(const Components& path,
                                             const HostLocation& location) const {
    int descriptor = -1;
    // The root has no parent inside the drive to be opened from, so its host path is opened
    // directly.
    if (path.empty()) {
        descriptor = host_.open(hostPath_, O_PATH | O_CLOEXEC);
    } else {
        Components parentPath(path.begin(), path.end() - 1);
        HostDirectory parent = openToChange(locateDirectory(cache_, root(), parentPath));
        // Through the name's own link only when it was found to be one.
        descriptor = host_.openAt(parent.descriptor(), location.longName.c_str(),
                                  O_PATH | O_CLOEXEC | (location.link ? 0 : O_NOFOLLOW));
    }
    if (descriptor < 0) throwHostFailure(errno, Service::Attributes);
    // Owned before the checks below, any of which may throw, so the descriptor is closed on those
    // ways out.
    OwnedDescriptor entry(host_, descriptor);
    struct stat now {};
    // O_PATH with O_NOFOLLOW opens a link itself instead of failing, so a link swapped in can only
    // be told from the status.
    if (host_.statusOf(descriptor, now) != 0) throwHostFailure(errno, Service::Attributes);
    // A link where none was found: what it leads to is not the entry that was found.
    if (S_ISLNK(now.st_mode)) throw Failure(PathFileAccessError);
    requireOpenDirectoryInsideDrive(host_, hostPath_, location, descriptor);
    return entry;
}

void HostDrive::setAttributes(const Components& path, const AttributeChange& change) {
    std::optional<HostLocation> location = locate(cache_, root(), path);
    if (!location) throw Failure(FileNotFound);
    requireInside(*location);  // the kept attribute and the mode both follow a link
    // Changed through the entry held open, whatever its path leads to by now.
    OwnedDescriptor entry = openEntryToChange(path, *location);
    // Good only while entry is open, since it names the descriptor by number: entry must outlive
    // every use of this path.
    const std::filesystem::path held = entry.path();
    if (change.hidden || change.system || change.archive) {
        std::optional<std::uint32_t> kept = readKeptAttributes(host_, held);
        Attributes now = attributesOf(location->status, location->longName, kept);
        // A name beginning with a dot is hidden by its name alone.
        bool dotName = !location->longName.empty() && location->longName.front() == '.';
        // An attribute not mentioned in the change is unequal to false, so only an express request
        // to unhide is refused.
        if (change.hidden == false && dotName) throw Failure(IllegalFunctionCall);
        // Without kept bits, the file keeps none until they differ from what its status says.
        std::uint32_t bits = changedBits(kept.value_or(bitsOfAttributes(now)), change);
        if (kept || bits != bitsOfAttributes(now)) writeKeptAttributes(host_, held, bits);
    }
    if (!change.readOnly) return;
    // Keeps the permission, set-id and sticky bits and drops the file type, which is no part of a
    // mode change.
    mode_t mode = location->status.st_mode & 07777;
    // Setting read-only clears every write bit: 0644 becomes 0444. Clearing it gives the owner
    // write permission in any case, and group and others only where the umask allows: 0444 becomes
    // 0644 with umask 022 and 0664 with 002.
    mode = *change.readOnly ? mode & ~mode_t{0222} : mode | S_IWUSR | (0222 & ~currentUmask());
    if (host_.changeMode(held, mode) != 0) throwHostFailure(errno, Service::Attributes);
}

void HostDrive::setModified(const Components& path, std::timespec time) {
    std::optional<HostLocation> location = locate(cache_, root(), path);
    if (!location) throw Failure(FileNotFound);
    requireInside(*location);
    OwnedDescriptor entry = openEntryToChange(path, *location);
    // The first time is the last access, which UTIME_OMIT leaves as it is; the second is the
    // modification time to set.
    const std::timespec times[2] = {{0, UTIME_OMIT}, time};
    if (host_.setTimes(entry.path(), times) != 0) throwHostFailure(errno, Service::Attributes);
}

// Shared, because each HostDrive keeps its own pointer: drives given the same cache see one
// another's additions and removals.
std::shared_ptr<DirectoryCache> newDirectoryCache(HostCalls& host) {
    return std::make_shared<DirectoryCache>(host);
}

std::uint32_t serialOfHostPath(const std::filesystem::path& hostPath) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    std::uint32_t hash = 2166136261u;
    // Taken as unsigned bytes, so a name with bytes above 127 gives the same serial whether char
    // is signed or not.
    for (unsigned char byte : hostPath.string()) {
        hash ^= byte;
        // Wraps modulo 2^32, which unsigned arithmetic guarantees and the hash relies on.
        hash *= 16777619u;
    }
    // The result is never 0: a hash that comes out as 0 becomes 1. An empty path runs no round and
    // gives the starting value, 2166136261.
    return hash == 0 ? 1 : hash;
}

}  // namespace quorvex::dos
