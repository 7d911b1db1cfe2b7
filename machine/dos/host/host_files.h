#pragma once
// Opening and naming host files inside one host directory, reached by its path (AT_FDCWD and
// full paths) or through its open descriptor (names alone): shared by a drive's services and a
// directory held open for many files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos/file.h"
#include "machine/dos/host/directory_cache.h"
#include "machine/dos/host/host_directory.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/pending_file.h"
#include "machine/dos/service_options.h"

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

// The file a pending file rewrites, whose permissions, owner and kept bits it takes.
struct RewrittenFile {
    struct stat status {};
    std::optional<std::uint32_t> keptBits;
};

// When a pending file's host file is made: with it, or by its first file() on a thread of its
// own, which then tells the directory cache nothing.
enum class Making { Now, AtFirstUse };

// Where a pending file is made, and what it takes the place of.
struct PendingPlace {
    HostLocation directory;  // the directory, unless `held`
    // A held directory's own location, kept up with the change; the pending file must not
    // outlive it.
    HostLocation* held = nullptr;
    int descriptor = AT_FDCWD;  // the directory open, if it is
    // The directory opened for this pending file alone (its descriptor `descriptor`): kept
    // open as long as the pending file is.
    std::shared_ptr<HostDirectory> open;
    std::string name;  // the host name the file takes
    ExistingFile existing = ExistingFile::Refuse;
    bool replacing = false;            // Replace: a file has the name
    std::optional<RewrittenFile> old;  // Rewrite: the file there
    Making making = Making::Now;
};

// A pending file at `place`, names and bounds checked.
std::unique_ptr<PendingFile> openPendingIn(HostCalls& host, DirectoryCache& cache,
                                           PendingPlace place);
// As Dos::openPendingFile of the typed name `typed` in `directory` (its own location `held`
// when a held directory's, else null). `requireInside` refuses a directory outside the
// drive; a file rewritten through a link is checked against `driveRoot` itself. `open`, when
// given, is the directory's descriptor, kept open by the pending file.
std::unique_ptr<PendingFile> openPendingFor(HostCalls& host, DirectoryCache& cache,
                                            const std::filesystem::path& driveRoot,
                                            const ReachedDirectory& directory, HostLocation* held,
                                            std::string_view typed, ExistingFile existing,
                                            const std::function<void()>& requireInside,
                                            Making making = Making::Now,
                                            std::shared_ptr<HostDirectory> open = nullptr);

}  // namespace quorvex::dos
