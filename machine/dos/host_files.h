#pragma once
// Opening and naming host files inside one host directory, reached by its path (AT_FDCWD and
// full paths) or through its open descriptor (names alone): shared by a drive's services and a
// directory held open for many files.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "machine/dos/directory_cache.h"
#include "machine/dos/dos.h"
#include "machine/dos/file.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_location.h"

namespace quorvex::dos {

// The host's open flags for a DOS open mode.
int hostFlags(OpenMode mode);

// Opens `name` in `directory` as a file that must stay a regular file; a FIFO or device
// swapped in at the last moment is refused rather than read.
File openRegularFile(HostCalls& host, int directory, const char* name, int flags);

// A host directory as the services inside it reach it.
struct ReachedDirectory {
    HostLocation& location;     // the directory; its status follows this layer's own changes
    int descriptor = AT_FDCWD;  // AT_FDCWD: reached by its path
    // What a host call is given for the name `name` in here.
    std::string at(const std::string& name) const {
        return descriptor == AT_FDCWD ? (location.hostPath / name).string() : name;
    }
};

// As Dos::openUnnamed, once the directory was found inside the drive.
std::optional<File> openUnnamedIn(HostCalls& host, const ReachedDirectory& directory);
// As Dos::nameAndClose; `requireInside` refuses a directory outside the drive.
void nameAndCloseIn(HostCalls& host, DirectoryCache& cache, const ReachedDirectory& directory,
                    File& file, const std::string& name,
                    const std::function<void()>& requireInside);

}  // namespace quorvex::dos
