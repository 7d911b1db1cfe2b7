/*
 * Resolves a drive's root and a target through the host calls and compares the two paths name by
 * name, throwing PathFileAccessError when the target is not at or below the root. A location
 * reached through no link skips that comparison; openFoundDirectory instead walks down to it from
 * the opened root by a relative path. A directory found through a link is opened first and
 * unchecked, so its descriptor must pass requireOpenDirectoryInsideDrive before anything in it is
 * changed.
 */
#include "machine/dos/host/drive_bounds.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

bool isBelowOrAt(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Compared by whole names, not characters: with the root /a/b, the path /a/b/c uses up the
    // root and passes, while /a/bc differs at its last name and fails.
    auto [outerEnd, innerAt] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

// A path that cannot be resolved cannot be shown to be inside: refused like one outside.
void requireResolvedInside(HostCalls& host, const std::filesystem::path& driveRoot,
                           const std::filesystem::path& path) {
    std::filesystem::path root = host.resolvePath(driveRoot);
    // An unresolved root leaves this empty too, so the one test below refuses both cases.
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

namespace {

std::filesystem::path withoutEndSlash(const std::filesystem::path& path) {
    // Normalizing keeps an end slash as an empty last name; dropping it gives both sides of the
    // relative path one form: /d/c/ becomes /d/c, while / stays.
    std::filesystem::path normal = path.lexically_normal();
    return normal.has_filename() || !normal.has_parent_path() || normal == normal.root_path()
               ? normal
               : normal.parent_path();
}

// A link met where a directory was found: the change is refused as one outside the drive.
[[noreturn]] void throwOpenFailure(int error) {
    if (error == ELOOP || error == EXDEV) throw Failure(FailureCode::PathFileAccessError);
    throwHostFailure(error, Service::Directory);
}

}  // namespace

HostDirectory openFoundDirectory(HostCalls& host, const std::filesystem::path& driveRoot,
                                 const HostLocation& directory) {
    if (directory.throughLink || directory.link)
        return HostDirectory::opened(host, AT_FDCWD, directory.hostPath.c_str(), Follow::Links);
    HostDirectory root = HostDirectory::opened(host, AT_FDCWD, driveRoot.c_str(), Follow::Links);
    // Worked out from the text alone: root /d/c and directory /d/c/x/y give x/y.
    std::filesystem::path below =
        withoutEndSlash(directory.hostPath).lexically_relative(withoutEndSlash(driveRoot));
    if (below.empty() || below == ".") return root;
    // A directory beside the root, such as /d/e for the root /d/c, gives ../e and is refused
    // before any open.
    if (*below.begin() == "..") throw Failure(FailureCode::PathFileAccessError);
    int descriptor = host.openDirectoryBeneath(root.descriptor(), below.c_str());
    if (descriptor < 0) throwOpenFailure(errno);
    return HostDirectory::adopted(host, descriptor);
}

HostDirectory openFoundDirectoryIn(HostCalls& host, int parent, const HostLocation& found) {
    std::optional<HostDirectory> open = HostDirectory::open(
        host, parent, found.longName.c_str(), found.link ? Follow::Links : Follow::NotLinks);
    if (!open) throwOpenFailure(errno);
    return std::move(*open);
}

void requireNameInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                            const HostLocation& location) {
    // Only the parent is resolved, and the location's own link does not count: a link leading out
    // of the drive can still be deleted or renamed.
    if (location.throughLink)
        requireResolvedInside(host, driveRoot, location.hostPath.parent_path());
}

}  // namespace quorvex::dos
