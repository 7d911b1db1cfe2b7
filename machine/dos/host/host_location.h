#pragma once
// Finding typed DOS names on the host: each name of a path is looked up among the short and
// long names of its host directory. Every host call goes through the cache's host calls.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/directory_entries.h"
#include "machine/dos/host/directory_cache.h"
#include "machine/dos/umask_scope.h"

namespace quorvex::dos {

class HostDirectory;

struct HostLocation {
    std::filesystem::path hostPath;       // the host file or directory
    std::vector<std::string> shortNames;  // its DOS path from the drive's root
    std::string longName;                 // the host's own last name, empty at the root
    struct stat status {};                // through symbolic links
    bool link = false;                    // the last name is a symbolic link
    // A name before the last was one: the host directory holding the last name may lie
    // anywhere on the host.
    bool throughLink = false;
};

// Every name below `root` (a drive's root, its status known). Throws 76 when a directory on
// the way is missing or is not a directory; gives nothing when only the last name is missing
// or unusable (a broken link).
std::optional<HostLocation> locate(DirectoryCache& cache, HostLocation root,
                                   const std::vector<std::string>& components);
// An existing directory; 76 otherwise.
HostLocation locateDirectory(DirectoryCache& cache, HostLocation root,
                             const std::vector<std::string>& components);
// The entry `typed` inside an existing directory, if there is one; looked at through
// `descriptor` when the directory is held open (AT_FDCWD: by its path).
std::optional<HostLocation> locateIn(DirectoryCache& cache, const HostLocation& directory,
                                     std::string_view typed, int descriptor = AT_FDCWD);

enum class DotEntries { Without, With };  // "." and ".." lead a subdirectory's listing
// As listHostDirectory, each entry handed to `visit` as it is found rather than kept.
void forEachHostEntry(DirectoryCache& cache, const HostLocation& directory, HostDirectory& open,
                      DotEntries dots, const ListOptions& options, Keeping keeping,
                      const EntryVisit& visit);
void forEachHostEntry(DirectoryCache& cache, const HostLocation& directory, DotEntries dots,
                      const ListOptions& options, const EntryVisit& visit);
// The entries of the directory `directory`, open as `open`, whose short names match the
// options' pattern, sorted by short name; broken links are left out.
std::vector<DirectoryEntry> listHostDirectory(DirectoryCache& cache, const HostLocation& directory,
                                              HostDirectory& open, DotEntries dots,
                                              const ListOptions& options, Keeping keeping);
// The same, the directory opened here.
std::vector<DirectoryEntry> listHostDirectory(DirectoryCache& cache, const HostLocation& directory,
                                              DotEntries dots, const ListOptions& options);

// The host names of the links in `directory` that lead nowhere (a missing target or a loop)
// and that `pattern` (wildcards, or one short or long name) names; hidden ones left out. A
// listing leaves them out, yet each is a file its directory holds.
std::vector<std::string> brokenLinksIn(DirectoryCache& cache, const HostLocation& directory,
                                       std::string_view pattern);

// DOS attributes of a host file, with the bits it keeps (if any).
Attributes attributesOf(const struct stat& status, std::string_view hostName,
                        std::optional<std::uint32_t> kept);
DirectoryEntry entryOf(const HostLocation& location, AttributeDetail detail, HostCalls& host);
bool isReadOnly(const struct stat& status);

}  // namespace quorvex::dos
