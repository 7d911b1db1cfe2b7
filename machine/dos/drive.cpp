#include "machine/dos/drive.h"

#include <algorithm>

#include "machine/ascii.h"
#include "machine/dos/host_file.h"
#include "machine/dos/pattern.h"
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

// A directory of a drive with no better way: listed and entered by its path from the root.
class PathWalkedDirectory final : public WalkedDirectory {
  public:
    PathWalkedDirectory(const Drive& drive, Components path)
        : drive_(drive), path_(std::move(path)) {}
    std::optional<HostIdentity> identity() override { return drive_.identity(path_); }
    std::vector<DirectoryEntry> list(const ListOptions& options) override {
        return drive_.list(path_, options);
    }
    std::unique_ptr<WalkedDirectory> open(const DirectoryEntry& entry) const override {
        Components path = path_;
        path.push_back(entry.name);
        return std::make_unique<PathWalkedDirectory>(drive_, drive_.directory(path));
    }

  private:
    const Drive& drive_;
    Components path_;  // short names from the root
};

// A directory of a drive with no better way: each file reached by its path from the root.
class PathHeldDirectory final : public HeldDirectory {
  public:
    PathHeldDirectory(Drive& drive, Components path) : drive_(drive), path_(std::move(path)) {}
    std::optional<DirectoryEntry> stat(std::string_view name, AttributeDetail) override {
        return drive_.stat(pathOf(name));
    }
    File openListed(const DirectoryEntry& entry) override {
        return drive_.open(pathOf(entry.name), OpenMode::Read);
    }
    std::unique_ptr<PendingFile> openPendingFile(std::string_view name,
                                                 ExistingFile existing) override {
        if (hasWildcards(name)) throw Failure(FailureCode::BadFileName);
        return drive_.openPendingFile(pathOf(name), existing);
    }
    void makeDirectory(std::string_view name) override { drive_.makeDirectory(pathOf(name)); }
    std::unique_ptr<HeldDirectory> holdDirectory(std::string_view name) override {
        return drive_.holdDirectory(pathOf(name));
    }

  private:
    Components pathOf(std::string_view name) const {
        Components path = path_;
        path.emplace_back(name);
        return path;
    }

    Drive& drive_;
    Components path_;  // short names from the root
};

}  // namespace

std::optional<std::string> Drive::longName(const Components& path) const {
    std::optional<DirectoryEntry> entry = stat(path);
    if (!entry || entry->longName.empty() || entry->longName == entry->name) return std::nullopt;
    return entry->longName;
}

void Drive::listEach(const Components& directory, const ListOptions& options,
                     const EntryVisit& visit) const {
    for (DirectoryEntry& entry : list(directory, options))
        if (!visit(entry)) return;
}

std::unique_ptr<HeldDirectory> Drive::holdDirectory(const Components& path) {
    return std::make_unique<PathHeldDirectory>(*this, directory(path));
}

std::unique_ptr<WalkedDirectory> Drive::openDirectory(const Components& path) const {
    return std::make_unique<PathWalkedDirectory>(*this, directory(path));
}

std::uint32_t serialOfHostPath(const std::filesystem::path& hostPath) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    std::uint32_t hash = 2166136261u;
    for (unsigned char byte : hostPath.string()) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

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

void Drive::setLabel(const std::string&) {
    throw Failure(FailureCode::PathFileAccessError);
}

}  // namespace quorvex::dos
