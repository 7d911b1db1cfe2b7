/*
 * Finds host files from the names a DOS program types, and lists host directories as DOS entries.
 * A lookup starts at the drive's root and goes down one component at a time, each HostLocation
 * serving as the directory for the next step and carrying the short names gathered so far. Names
 * come from the DirectoryCache, while statuses are asked of the host afresh. A missing last
 * component is an empty result, so a caller can still create it; a missing or unsuitable directory
 * on the way throws PathNotFound.
 */
#include "machine/dos/host_location.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

// Links are followed, so a root that is a link to a directory works. The short names and long name
// are left unset, which entryOf relies on handling.
HostLocation rootOf(const std::filesystem::path& root) {
    HostLocation location;
    location.hostPath = root;
    if (::stat(root.c_str(), &location.status) != 0) throwHostFailure(errno, Service::Directory);
    return location;
}

// A directory's own descriptor, so each entry is looked at relative to it.
class DirectoryHandle {
  public:
    // O_DIRECTORY makes the open fail on anything but a directory, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile. When the constructor throws, the destructor
    // does not run, so a failed descriptor is never closed.
    explicit DirectoryHandle(const std::filesystem::path& path)
        : descriptor_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (descriptor_ < 0) throwHostFailure(errno, Service::Directory);
    }
    ~DirectoryHandle() { ::close(descriptor_); }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another file.
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;  // open for the lifetime of one listing
};

// The entry's status through a symbolic link; nothing for a broken link or a loop.
std::optional<struct stat> statusAt(int directory, const std::string& name) {
    struct stat status {};
    // An ordinary entry needs just this call; for a link, the next one replaces the status with
    // its target's.
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISLNK(status.st_mode) && ::fstatat(directory, name.c_str(), &status, 0) != 0)
        return std::nullopt;
    return status;
}

DirectoryEntry dotEntry(std::string name, const struct stat& status) {
    DirectoryEntry entry;
    // Copied before the move below, which may leave `name` empty.
    entry.name = name;
    entry.longName = std::move(name);
    entry.attributes.directory = true;
    entry.modified = status.st_mtime;
    return entry;
}

}  // namespace

// hostNames and shortNames run in parallel: the same index is the same entry in both.
std::vector<DirectoryEntry> listHostDirectory(DirectoryCache& cache, const HostLocation& directory,
                                              DotEntries dots) {
    std::shared_ptr<const DirectoryNames> names = cache.names(directory.hostPath, Freshness::Exact);
    DirectoryHandle handle(directory.hostPath);
    std::vector<DirectoryEntry> entries;
    entries.reserve(names->hostNames.size() + 2);
    for (std::size_t index = 0; index < names->hostNames.size(); ++index) {
        const std::string& hostName = names->hostNames[index];
        std::optional<struct stat> status = statusAt(handle.descriptor(), hostName);
        // The entry may have gone since its name was read, or be a link leading nowhere; the
        // listing goes on without it.
        if (!status) continue;
        entries.push_back(entryOf(*status, names->shortNames[index], hostName));
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& left, const auto& right) { return left.name < right.name; });
    // Added after the sort so they stay in front: a name such as "!A" would otherwise come before
    // ".", as '!' sorts lower than '.'.
    if (dots == DotEntries::With) {
        entries.insert(entries.begin(),
                       {dotEntry(".", directory.status), dotEntry("..", directory.status)});
    }
    return entries;
}

namespace {

// Goes one level down, adding one short name to the parent's. A name that is listed but whose
// status cannot be read counts as not found.
std::optional<HostLocation> locateAmong(const DirectoryNames& names, const HostLocation& directory,
                                        std::string_view typed) {
    std::optional<std::size_t> index = names.find(typed);
    if (!index) return std::nullopt;
    HostLocation location;
    location.longName = names.hostNames[*index];
    location.hostPath = directory.hostPath / location.longName;
    location.shortNames = directory.shortNames;
    location.shortNames.push_back(names.shortNames[*index]);
    struct stat own {};
    if (::lstat(location.hostPath.c_str(), &own) != 0) return std::nullopt;
    // Kept apart from the status, which for a link is replaced by the target's and so no longer
    // shows that there was one.
    location.link = S_ISLNK(own.st_mode);
    location.status = own;
    if (location.link && ::stat(location.hostPath.c_str(), &location.status) != 0)
        return std::nullopt;
    return location;
}

}  // namespace

std::optional<HostLocation> locateIn(DirectoryCache& cache, const HostLocation& directory,
                                     std::string_view typed) {
    std::shared_ptr<const DirectoryNames> names = cache.names(directory.hostPath, Freshness::Quick);
    std::optional<HostLocation> location = locateAmong(*names, directory, typed);
    // Names kept from a directory that changed a moment ago may lack the newest ones.
    if (!location && !names->settled) {
        // Replacing the old names here is harmless, since a location holds its own copies of the
        // strings.
        names = cache.names(directory.hostPath, Freshness::Exact);
        location = locateAmong(*names, directory, typed);
    }
    return location;
}

// With GAMES and SAVE as components, a missing SAVE returns nothing, as index 1 is the last, but a
// missing GAMES throws. If GAMES is a file, the check at the start of the second round throws
// before SAVE is looked for. No components at all gives the root.
std::optional<HostLocation> locate(DirectoryCache& cache, const std::filesystem::path& root,
                                   const std::vector<std::string>& components) {
    HostLocation location = rootOf(root);
    for (std::size_t index = 0; index < components.size(); ++index) {
        if (!S_ISDIR(location.status.st_mode)) throw Failure(FailureCode::PathNotFound);
        std::optional<HostLocation> next = locateIn(cache, location, components[index]);
        if (!next) {
            if (index + 1 == components.size()) return std::nullopt;
            throw Failure(FailureCode::PathNotFound);
        }
        location = std::move(*next);
    }
    return location;
}

// Here even a missing last component throws, and so does one that is a file.
HostLocation locateDirectory(DirectoryCache& cache, const std::filesystem::path& root,
                             const std::vector<std::string>& components) {
    std::optional<HostLocation> location = locate(cache, root, components);
    if (!location || !S_ISDIR(location->status.st_mode)) throw Failure(FailureCode::PathNotFound);
    return std::move(*location);
}

// The owner's write bit alone decides: mode 0644 is writable, while 0466 is read-only although
// group and others may write.
bool isReadOnly(const struct stat& status) {
    return (status.st_mode & S_IWUSR) == 0;
}

Attributes attributesOf(const struct stat& status, std::string_view hostName) {
    Attributes attributes;
    attributes.directory = S_ISDIR(status.st_mode);
    // The empty name is tested first because front() on an empty view is undefined; a drive's root
    // has no name.
    attributes.hidden = !hostName.empty() && hostName.front() == '.';
    attributes.readOnly = isReadOnly(status);
    attributes.archive = !attributes.directory;
    return attributes;
}

DirectoryEntry entryOf(const struct stat& status, std::string shortName, std::string hostName) {
    DirectoryEntry entry;
    // Must come before hostName is moved away below, since the hidden attribute is read from it.
    entry.attributes = attributesOf(status, hostName);
    entry.name = std::move(shortName);
    entry.longName = std::move(hostName);
    // FIFOs and devices count as empty files: their size means nothing to DOS.
    entry.size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    entry.modified = status.st_mtime;
    return entry;
}

DirectoryEntry entryOf(const HostLocation& location) {
    return entryOf(location.status,
                   location.shortNames.empty() ? std::string() : location.shortNames.back(),
                   location.longName);
}

}  // namespace quorvex::dos
