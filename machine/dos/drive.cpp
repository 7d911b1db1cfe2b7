#include "machine/dos/drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <limits>

#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

std::string upperText(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return result;
}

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

const HostDrive* asHostDrive(const Drive& drive) {
    return dynamic_cast<const HostDrive*>(&drive);
}

const SystemDrive* asSystemDrive(const Drive& drive) {
    return dynamic_cast<const SystemDrive*>(&drive);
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

HostDrive::HostDrive(DriveMapping::Kind kind, std::filesystem::path hostPath)
    : kind_(kind), hostPath_(std::move(hostPath)), serial_(serialOfHostPath(hostPath_)) {}

bool HostDrive::ready() const {
    if (hostPath_.empty()) return false;
    struct stat status {};
    return ::stat(hostPath_.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

const std::filesystem::path& HostDrive::root() const {
    if (!ready()) throw Failure(FailureCode::DiskNotReady);
    return hostPath_;
}

DiskSpace HostDrive::space() const {
    struct statvfs volume {};
    if (::statvfs(root().c_str(), &volume) != 0) throwHostFailure(errno, Service::Device);
    std::uint64_t unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
    DiskSpace space;
    space.totalBytes = static_cast<std::uint64_t>(volume.f_blocks) * unit;
    space.freeBytes = static_cast<std::uint64_t>(volume.f_bavail) * unit;
    space.bytesPerCluster = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(unit, std::numeric_limits<std::uint32_t>::max()));
    return space;
}

SystemDrive::SystemDrive(std::vector<std::string> fileNames) {
    std::time_t date = systemFileDate();
    for (const std::string& fileName : fileNames) {
        DirectoryEntry entry;
        entry.name = upperText(fileName);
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
    std::string wanted = upperText(name);
    for (const DirectoryEntry& entry : entries_)
        if (entry.name == wanted) return &entry;
    return nullptr;
}

std::string SystemDrive::content(std::string_view fileName) {
    return "MZ Quorvex stand-in program " + upperText(fileName) + "\r\n\x1a";
}

DiskSpace SystemDrive::space() const {
    DiskSpace space;
    for (const DirectoryEntry& entry : entries_)
        space.totalBytes += (entry.size + SystemCluster - 1) / SystemCluster * SystemCluster;
    space.bytesPerCluster = SystemCluster;
    return space;
}

}  // namespace quorvex::dos
