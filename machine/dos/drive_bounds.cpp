/*
 * Checks a path by resolving it and the drive root through the host, then comparing the two
 * component by component. The three entry points differ in which path they resolve: the location
 * itself, the directory behind an open descriptor, or the parent of a name. A location whose flags
 * show no link returns without a host call.
 */
#include "machine/dos/drive_bounds.h"

#include <algorithm>
#include <string>

#include "machine/failure.h"

namespace quorvex::dos {

namespace {

bool isBelowOrAt(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Whole components are compared, so /c/game is not taken to hold /c/games; the root itself
    // counts as inside.
    auto [outerEnd, innerAt] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

// A path that cannot be resolved cannot be shown to be inside: refused like one outside.
void requireResolvedInside(HostCalls& host, const std::filesystem::path& driveRoot,
                           const std::filesystem::path& path) {
    std::filesystem::path root = host.resolvePath(driveRoot);
    // An empty root has no components and would match any path, so it is carried over as a
    // failure.
    std::filesystem::path resolved = root.empty() ? root : host.resolvePath(path);
    if (resolved.empty() || !isBelowOrAt(resolved, root))
        throw Failure(FailureCode::PathFileAccessError);
}

}  // namespace

void requireInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                        const HostLocation& location) {
    if (location.throughLink || location.link)
        requireResolvedInside(host, driveRoot, location.hostPath);
}

void requireOpenDirectoryInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                                     const HostLocation& directory, int descriptor) {
    // The directory the descriptor holds, wherever its path leads now.
    if (directory.throughLink || directory.link)
        requireResolvedInside(host, driveRoot, "/proc/self/fd/" + std::to_string(descriptor));
}

void requireNameInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                            const HostLocation& location) {
    // A link in the last name does not matter here, since only the entry in its parent changes.
    if (location.throughLink)
        requireResolvedInside(host, driveRoot, location.hostPath.parent_path());
}

}  // namespace quorvex::dos
