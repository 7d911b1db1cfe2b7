#include "machine/dos/drive_bounds.h"

#include <algorithm>

#include "machine/failure.h"

namespace quorvex::dos {

namespace {

bool isBelowOrAt(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto [outerEnd, innerAt] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

// A path that cannot be resolved cannot be shown to be inside: refused like one outside.
void requireResolvedInside(HostCalls& host, const std::filesystem::path& driveRoot,
                           const std::filesystem::path& path) {
    std::filesystem::path root = host.resolvePath(driveRoot);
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

void requireNameInsideDrive(HostCalls& host, const std::filesystem::path& driveRoot,
                            const HostLocation& location) {
    if (location.throughLink)
        requireResolvedInside(host, driveRoot, location.hostPath.parent_path());
}

}  // namespace quorvex::dos
