#include "machine/dos/system/system_drive.h"

#include <algorithm>
#include <ctime>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/dos/system/system_file.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// The date every file of the system drive carries, in local time so it reads the same in
// every time zone.
std::time_t systemFileDate() {
    std::tm date{};
    date.tm_year = 1994 - 1900;
    date.tm_mon = 4;
    date.tm_mday = 31;
    date.tm_hour = 6;
    date.tm_min = 22;
    date.tm_isdst = -1;
    return std::mktime(&date);
}

constexpr std::uint64_t SystemCluster = 512;

}  // namespace

SystemDrive::SystemDrive(std::vector<std::string> fileNames) {
    std::time_t date = systemFileDate();
    for (const std::string& fileName : fileNames) {
        DirectoryEntry entry;
        entry.name = upperCase(fileName);
        entry.longName = entry.name;
        entry.attributes.readOnly = true;
        entry.size = content(entry.name).size();
        entry.modified = date;
        entries_.push_back(std::move(entry));
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const auto& left, const auto& right) { return left.name < right.name; });
}

const DirectoryEntry* SystemDrive::find(std::string_view name) const {
    std::string wanted = upperCase(name);
    for (const DirectoryEntry& entry : entries_)
        if (entry.name == wanted) return &entry;
    return nullptr;
}

std::string SystemDrive::content(std::string_view fileName) {
    return "MZ Quorvex stand-in program " + upperCase(fileName) + "\r\n\x1a";
}

DiskSpace SystemDrive::space() const {
    DiskSpace space;
    for (const DirectoryEntry& entry : entries_)
        space.totalBytes += (entry.size + SystemCluster - 1) / SystemCluster * SystemCluster;
    space.bytesPerCluster = SystemCluster;
    return space;
}

Components SystemDrive::directory(const Components& path) const {
    if (!path.empty()) throw Failure(PathNotFound);
    return {};
}

std::optional<DirectoryEntry> SystemDrive::stat(const Components& path) const {
    if (path.empty()) {
        DirectoryEntry root;
        root.attributes.directory = true;
        return root;
    }
    if (path.size() > 1) return std::nullopt;
    const DirectoryEntry* entry = find(path.front());
    return entry ? std::optional<DirectoryEntry>(*entry) : std::nullopt;
}

std::filesystem::path SystemDrive::hostPath(const Components& path) const {
    if (!stat(path)) throw Failure(path.size() > 1 ? PathNotFound : FileNotFound);
    return {};
}

std::vector<DirectoryEntry> SystemDrive::list(const Components& directory,
                                              const ListOptions& options) const {
    if (!directory.empty()) throw Failure(PathNotFound);
    std::vector<DirectoryEntry> matching;
    for (const DirectoryEntry& entry : entries_)
        if (matchesPattern(options.pattern, entry.name)) matching.push_back(entry);
    return matching;
}

void SystemDrive::makeDirectory(const Components&) {
    throw Failure(PathFileAccessError);
}

void SystemDrive::removeDirectory(const Components& path) {
    throw Failure(path.empty() ? PathFileAccessError : PathNotFound);
}

std::optional<RemovalStop> SystemDrive::removeTree(const Components&, TreeTop, const std::string&,
                                                   const std::function<void()>&) {
    throw Failure(PathFileAccessError);
}

void SystemDrive::deleteFiles(const Components& directory, std::string_view pattern) {
    if (!directory.empty()) throw Failure(PathNotFound);
    // Every file there is read-only.
    bool any = false;
    for (const DirectoryEntry& entry : entries_) any = any || matchesPattern(pattern, entry.name);
    throw Failure(any ? PathFileAccessError : FileNotFound);
}

void SystemDrive::rename(const Components& from, Components, ExistingName) {
    throw Failure(stat(from) ? FileAlreadyExists : FileNotFound);
}

File SystemDrive::open(const Components& path, OpenMode mode) {
    if (path.size() > 1) throw Failure(PathNotFound);
    // The root is a directory, and nothing on the drive may be written.
    if (path.empty() || mode != OpenMode::Read) throw Failure(PathFileAccessError);
    const DirectoryEntry* entry = find(path.front());
    if (!entry) throw Failure(FileNotFound);
    return File(memoryFileStream(content(entry->name), std::timespec{entry->modified, 0}));
}

std::unique_ptr<PendingFile> SystemDrive::openPendingFile(const Components& path, ExistingFile) {
    throw Failure(path.size() > 1 ? PathNotFound : PathFileAccessError);
}

void SystemDrive::setAttributes(const Components& path, const AttributeChange&) {
    throw Failure(stat(path) ? PathFileAccessError : FileNotFound);
}

void SystemDrive::setModified(const Components& path, std::timespec) {
    throw Failure(stat(path) ? PathFileAccessError : FileNotFound);
}

}  // namespace quorvex::dos
