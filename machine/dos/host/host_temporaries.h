#pragma once
// The temporaries pending files take where a file system has no unnamed files, hidden and
// named for the process that writes them (".~qv<pid>-<machine>-<number>.tmp"), and the sweep
// that removes those a process that no longer runs left behind.
#include <fcntl.h>

#include <filesystem>
#include <string>

#include "machine/dos/host/directory_cache.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host_calls.h"

namespace quorvex::dos {

// This process's temporary numbered `number`.
std::string temporaryName(unsigned number);

// Removes the temporaries that processes of this machine which no longer run left in
// `directory` (open as `descriptor`, or reached by its path when AT_FDCWD). Their names sort
// together, so a directory without one costs a single look among its names.
void sweepLeftTemporaries(HostCalls& host, DirectoryCache& cache, const HostLocation& directory,
                          int descriptor = AT_FDCWD);
// The same for a directory of the drive at `driveRoot` that is about to be listed or used:
// only one found through no link, opened as it was found; a failure leaves them for later.
void sweepLeftTemporariesInDrive(HostCalls& host, DirectoryCache& cache,
                                 const std::filesystem::path& driveRoot,
                                 const HostLocation& directory);

}  // namespace quorvex::dos
