// Looking paths up: host paths, single entries and whole directories.
#include "machine/dos/directory_cache.h"
#include "machine/dos/dos.h"
#include "machine/dos/drive.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_location.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {}  // namespace

// A drive without a host directory answers with an empty path, not a failure, as long as stat
// finds the name, so callers must be ready for an empty result.
std::filesystem::path Dos::hostPath(std::string_view path) const {
    ParsedPath parsed = parse(path);
    const Drive& owner = drive(parsed.drive);
    const HostDrive* host = asHostDrive(owner);
    if (!host) {
        // A missing name directly in the root is FileNotFound; with two or more names the
        // directory part is what fails, so the code is PathNotFound.
        if (!stat(path))
            throw Failure(parsed.components.size() > 1 ? FailureCode::PathNotFound
                                                       : FailureCode::FileNotFound);
        return {};
    }
    // A PathNotFound thrown by locate goes straight to the caller here, whereas stat and
    // hostIdentity turn it into an empty result.
    std::optional<HostLocation> location = locate(*cache_, host->root(), parsed.components);
    if (!location) throw Failure(FailureCode::FileNotFound);
    return location->hostPath;
}

std::optional<DirectoryEntry> Dos::stat(std::string_view path) const {
    ParsedPath parsed = parse(path);
    const Drive& owner = drive(parsed.drive);
    if (const SystemDrive* system = asSystemDrive(owner)) {
        // The root has no entry in the system drive's table, so one is made up with only the
        // directory attribute set.
        if (parsed.components.empty()) {
            DirectoryEntry root;
            root.attributes.directory = true;
            return root;
        }
        if (parsed.components.size() > 1) return std::nullopt;
        const DirectoryEntry* entry = system->find(parsed.components.front());
        return entry ? std::optional<DirectoryEntry>(*entry) : std::nullopt;
    }
    // The pointer is used unchecked: a drive that is not the system drive must be a host drive.
    const std::filesystem::path& root = asHostDrive(owner)->root();
    try {
        std::optional<HostLocation> location = locate(*cache_, root, parsed.components);
        if (!location) return std::nullopt;
        return entryOf(*location);
    } catch (const Failure& failure) {
        // A directory missing on the way means the same to the caller as a missing last name:
        // nothing there. Other failures are real errors and pass through.
        if (failure.code() == FailureCode::PathNotFound) return std::nullopt;
        throw;
    }
}

std::vector<DirectoryEntry> Dos::listDirectory(std::string_view directory) const {
    ParsedPath parsed = parse(directory);
    const Drive& owner = drive(parsed.drive);
    if (const SystemDrive* system = asSystemDrive(owner)) {
        if (!parsed.components.empty()) throw Failure(FailureCode::PathNotFound);
        return system->entries();
    }
    // Like a DOS root, the root is listed without "." and ".."; directories below it show both.
    HostLocation location = locateDirectory(*cache_, asHostDrive(owner)->root(), parsed.components);
    return listHostDirectory(*cache_, location,
                             parsed.components.empty() ? DotEntries::Without : DotEntries::With);
}

// Gives a value by which two differently typed paths can be recognised as one host file. Names on
// the system drive have none.
std::optional<HostIdentity> Dos::hostIdentity(std::string_view path) const {
    ParsedPath parsed = parse(path);
    const HostDrive* host = asHostDrive(drive(parsed.drive));
    if (!host) return std::nullopt;
    try {
        std::optional<HostLocation> location = locate(*cache_, host->root(), parsed.components);
        if (!location) return std::nullopt;
        return identityOf(location->status);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::PathNotFound) return std::nullopt;
        throw;
    }
}

}  // namespace quorvex::dos
