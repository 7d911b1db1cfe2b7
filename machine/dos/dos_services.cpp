// The shell's file services: directories, deleting, renaming, the read-only attribute.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/dos/directory_cache.h"
#include "machine/dos/dos.h"
#include "machine/dos/drive.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_location.h"
#include "machine/dos/new_name.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// The directory part keeps its trailing separator or colon, because "C:\" is the root while "C:"
// is that drive's current directory.
struct PatternParts {
    std::string directory;  // as typed; empty for the current directory
    std::string name;       // the last name, wildcards kept as typed
};

// "C:\DOCS\*.TXT" -> "C:\DOCS\" and "*.TXT". The name is split off before the path is parsed,
// since parsing drops trailing dots and "*." differs from "*".
PatternParts splitPattern(std::string_view pattern) {
    // Both slashes separate names, and the last of either kind decides where the split falls.
    std::size_t separator = pattern.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return {std::string(pattern.substr(0, separator + 1)),
                std::string(pattern.substr(separator + 1))};
    // Without a separator a drive letter still belongs to the directory: "A:*.BAS" becomes "A:"
    // and "*.BAS".
    if (pattern.size() >= 2 && pattern[1] == ':')
        return {std::string(pattern.substr(0, 2)), std::string(pattern.substr(2))};
    return {"", std::string(pattern)};
}

// Deleting passes over everything else, so a pattern that matches only hidden files or directories
// ends in FileNotFound.
bool isOrdinaryFile(const Attributes& attributes) {
    return !attributes.directory && !attributes.hidden && !attributes.system;
}

// Compares whole names, so DOCS2 is not below DOCS. An empty outer path, the root, contains
// everything. The size test has to come first, since std::equal reads as many names from inner as
// outer has.
bool isBelowOrAt(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

mode_t currentUmask() {
    // The mask can only be read by setting another, so the old one is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Rename that never replaces an existing name, even one that appeared a moment ago.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two errors mean that the file system or the kernel does not know the flag. Any other,
    // EEXIST among them, is the real answer and stays in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    return ::rename(from.c_str(), to.c_str());
}

}  // namespace

// Changes the current directory of the drive the path names; it does not switch to that drive.
void Dos::changeDirectory(std::string_view path) {
    ParsedPath parsed = parse(path);
    Drive& owner = drive(parsed.drive);
    if (asSystemDrive(owner)) {
        if (!parsed.components.empty()) throw Failure(PathNotFound);
        owner.currentDirectory.clear();
        return;
    }
    HostLocation directory =
        locateDirectory(*cache_, asHostDrive(owner)->root(), parsed.components);
    // Stored as short names whatever was typed, which is what lets removeDirectory compare it name
    // by name with the directory it is about to remove.
    owner.currentDirectory = std::move(directory.shortNames);
}

void Dos::makeDirectory(std::string_view path) {
    // An empty path also gives npos here, so it is refused like one of spaces only, before parsing
    // could take it for the current directory.
    if (path.find_first_not_of(' ') == std::string_view::npos) throw Failure(PathNotFound);
    ParsedPath parsed = parse(path);
    const Drive& owner = drive(parsed.drive);
    if (asSystemDrive(owner) || parsed.components.empty()) throw Failure(PathFileAccessError);
    std::string name = parsed.components.back();
    parsed.components.pop_back();
    // Only the last name is created; every directory above it must already exist.
    HostLocation parent = locateDirectory(*cache_, asHostDrive(owner)->root(), parsed.components);
    // Tested before the name's validity, so a name already taken reports PathFileAccessError even
    // if it could not be given to a new directory.
    if (locateIn(*cache_, parent, name)) throw Failure(PathFileAccessError);
    if (!isValidNewName(name) || hasWildcards(name)) throw Failure(PathNotFound);
    // The host takes the process's mask off these permissions.
    if (::mkdir((parent.hostPath / name).c_str(), 0777) != 0)
        throwHostFailure(errno, Service::Directory);
}

void Dos::removeDirectory(std::string_view path) {
    ParsedPath parsed = parse(path);
    const Drive& owner = drive(parsed.drive);
    // The system drive has no subdirectories: its root cannot be removed, and any other path does
    // not exist.
    if (asSystemDrive(owner)) {
        throw Failure(parsed.components.empty() ? PathFileAccessError : PathNotFound);
    }
    if (parsed.components.empty()) throw Failure(PathFileAccessError);  // the root
    // With DOCS\OLD as the current directory, both DOCS\OLD and DOCS are refused below, while
    // DOCS\NEW may go.
    HostLocation directory =
        locateDirectory(*cache_, asHostDrive(owner)->root(), parsed.components);
    // DOS keeps the current directory, and every directory above it, in place.
    if (isBelowOrAt(owner.currentDirectory, directory.shortNames) || directory.link ||
        isReadOnly(directory.status))
        throw Failure(PathFileAccessError);
    // Whether the directory is empty is left to rmdir, which fails if it is not; the error then
    // becomes a DOS failure.
    if (::rmdir(directory.hostPath.c_str()) != 0) throwHostFailure(errno, Service::Directory);
}

// Works in three passes: collect the matches, refuse if one is read-only, then delete.
void Dos::deleteFiles(std::string_view pattern) {
    PatternParts parts = splitPattern(pattern);
    ParsedPath parsed = parse(parts.directory);
    const Drive& owner = drive(parsed.drive);
    if (asSystemDrive(owner)) {
        // Every file there is read-only.
        bool any = false;
        // For a pattern below the root listDirectory itself throws PathNotFound, so the loop only
        // runs over the root's files.
        for (const DirectoryEntry& entry : listDirectory(parsed.text()))
            any = any || matchesPattern(parts.name, entry.name);
        throw Failure(any && parsed.components.empty() ? PathFileAccessError : FileNotFound);
    }
    HostLocation directory =
        locateDirectory(*cache_, asHostDrive(owner)->root(), parsed.components);
    std::vector<DirectoryEntry> matches;
    // Wildcards are compared with the short names of the listing; a plain name goes through the
    // same lookup as in the other services.
    if (hasWildcards(parts.name)) {
        for (DirectoryEntry& entry : listHostDirectory(*cache_, directory, DotEntries::Without))
            if (isOrdinaryFile(entry.attributes) && matchesPattern(parts.name, entry.name))
                matches.push_back(std::move(entry));
    } else if (std::optional<HostLocation> single = locateIn(*cache_, directory, parts.name)) {
        DirectoryEntry entry = entryOf(*single);
        if (isOrdinaryFile(entry.attributes)) matches.push_back(std::move(entry));
    }
    if (matches.empty()) throw Failure(FileNotFound);
    // Refuse before touching anything, so a refusal never leaves half the files deleted.
    for (const DirectoryEntry& match : matches)
        if (match.attributes.readOnly) throw Failure(PathFileAccessError);
    // Matching went by the short name, but the host path needs the long one. The first host error
    // ends the loop, and files already deleted stay deleted.
    for (const DirectoryEntry& match : matches)
        if (::unlink((directory.hostPath / match.longName).c_str()) != 0)
            throwHostFailure(errno, Service::Delete);
}

// Also moves a file or directory to another directory, as long as both paths are on one drive.
void Dos::rename(std::string_view from, std::string_view to) {
    if (hasWildcards(from) || hasWildcards(to)) throw Failure(BadFileName);
    ParsedPath source = parse(from);
    ParsedPath target = parse(to);
    if (source.drive != target.drive) throw Failure(RenameAcrossDisks);
    const Drive& owner = drive(source.drive);
    if (asSystemDrive(owner)) throw Failure(stat(from) ? FileAlreadyExists : FileNotFound);
    if (source.components.empty() || target.components.empty()) throw Failure(IllegalFunctionCall);
    const std::filesystem::path& root = asHostDrive(owner)->root();

    // The source is looked up before the new name is checked, so a missing source is reported
    // first.
    std::optional<HostLocation> old = locate(*cache_, root, source.components);
    if (!old) throw Failure(FileNotFound);
    std::string newName = target.components.back();
    target.components.pop_back();
    HostLocation newDirectory = locateDirectory(*cache_, root, target.components);
    if (!isValidNewName(newName)) throw Failure(BadFileName);
    std::optional<HostLocation> existing = locateIn(*cache_, newDirectory, newName);
    // A rename that only changes the case of a name finds the file itself.
    if (existing && identityOf(existing->status) != identityOf(old->status))
        throw Failure(FileAlreadyExists);
    std::filesystem::path destination = newDirectory.hostPath / newName;
    // Nothing to do when the name is unchanged. Going from README.TXT to readme.txt gives a
    // different host path and carries on.
    if (destination == old->hostPath) return;
    // An existing entry is by now known to be the file itself, and a rename that refuses taken
    // names could fail on a host file system that ignores case.
    int result = existing ? ::rename(old->hostPath.c_str(), destination.c_str())
                          : renameWithoutReplacing(old->hostPath, destination);
    if (result != 0) throwHostFailure(errno, Service::Rename);
}

void Dos::setReadOnly(std::string_view path, bool readOnly) {
    ParsedPath parsed = parse(path);
    const Drive& owner = drive(parsed.drive);
    if (asSystemDrive(owner)) {
        throw Failure(stat(path) ? PathFileAccessError : FileNotFound);
    }
    std::optional<HostLocation> location =
        locate(*cache_, asHostDrive(owner)->root(), parsed.components);
    if (!location) throw Failure(FileNotFound);
    // Drops the file type bits and keeps only what chmod accepts.
    mode_t mode = location->status.st_mode & 07777;
    // Read-only takes write permission from everybody: 0644 becomes 0444. Clearing it gives write
    // back where the mask allows and to the owner in any case: with mask 022, 0444 becomes 0644;
    // with mask 002 it becomes 0664.
    mode = readOnly ? mode & ~mode_t{0222} : mode | S_IWUSR | (0222 & ~currentUmask());
    if (::chmod(location->hostPath.c_str(), mode) != 0)
        throwHostFailure(errno, Service::Attributes);
}

}  // namespace quorvex::dos
