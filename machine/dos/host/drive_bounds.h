#pragma once
// Keeping a drive's changes inside its host directory: a symbolic link may lead a path
// anywhere on the host, so a change made through one is refused (75) unless the host
// directory or file it changes, with every link resolved, lies below the drive's own
// resolved root. Paths that went through no link are inside by their making and cost nothing.
#include <filesystem>

#include "machine/dos/host/host_directory.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host_calls.h"

namespace quorvex::dos {

// The file or directory `location` names, through a link if its last name is one: for a
// change of a directory's entries, or of a file's bytes, mode or times.
void requireInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                        const HostLocation& location);
// The same for a directory held open as `descriptor`: the directory it holds, whatever its
// path names by now.
void requireOpenDirectoryInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                                     const HostLocation& directory, int descriptor);
// The directory `directory` opened as it was found, so that no link swapped in on the way
// since can lead a change elsewhere: a directory found through no link is opened below the
// drive's root through none (75 when one is there now); one found through a link is opened
// through it, and a change must first check the directory the descriptor holds
// (requireOpenDirectoryInsideDrive).
HostDirectory openFoundDirectory(HostCalls& host, const std::filesystem::path& driveRoot,
                                 const HostLocation& directory);
// The same for `found`, found by its name in the open directory `parent`: through no link
// unless it was one.
HostDirectory openFoundDirectoryIn(HostCalls& host, int parent, const HostLocation& found);

// The directory holding `location`'s own name: for a change of the name itself (a link
// deleted or renamed as a link).
void requireNameInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                            const HostLocation& location);

}  // namespace quorvex::dos
