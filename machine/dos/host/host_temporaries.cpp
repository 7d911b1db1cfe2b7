#include "machine/dos/host/host_temporaries.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/dos/host/drive_bounds.h"
#include "machine/dos/host/host_directory.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

// Every temporary's name begins so: hidden, and sorted together in a directory's names.
constexpr std::string_view Mark = ".~qv";
constexpr std::string_view MarkEnd = ".tmp";
// The machine a temporary's process runs on, as eight hex digits of its host name: a process
// of another machine sharing the directory cannot be asked whether it still runs.
const std::string& machineTag() {
    static const std::string tag = [] {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        std::uint32_t hash = 2166136261u;  // FNV-1a
        for (const char* at = name; *at; ++at) {
            hash ^= static_cast<unsigned char>(*at);
            hash *= 16777619u;
        }
        char text[9];
        std::snprintf(text, sizeof text, "%08x", hash);
        return std::string(text);
    }();
    return tag;
}

// The process of this machine a temporary's name marks; nothing for any other name.
std::optional<pid_t> markedProcess(std::string_view name) {
    if (!name.starts_with(Mark) || !name.ends_with(MarkEnd)) return std::nullopt;
    name.remove_prefix(Mark.size());
    name.remove_suffix(MarkEnd.size());
    pid_t process = 0;
    auto [afterProcess, failed] = std::from_chars(name.data(), name.data() + name.size(), process);
    if (failed != std::errc() || process <= 0) return std::nullopt;
    std::string_view rest(afterProcess,
                          static_cast<std::size_t>(name.data() + name.size() - afterProcess));
    std::string tagged = "-" + machineTag() + "-";
    if (!rest.starts_with(tagged)) return std::nullopt;
    rest.remove_prefix(tagged.size());
    if (rest.empty() ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return process;
}

}  // namespace

// ".~qv<pid>-<machine>-<number>.tmp"
std::string temporaryName(unsigned number) {
    return std::string(Mark) + std::to_string(::getpid()) + "-" + machineTag() + "-" +
           std::to_string(number) + std::string(MarkEnd);
}

namespace {

// The temporaries of processes that no longer run, by their names in `directory`.
std::vector<std::string> leftTemporaries(HostCalls& host, DirectoryCache& cache,
                                         const HostLocation& directory) {
    std::vector<std::string> left;
    std::shared_ptr<const DirectoryNames> names =
        cache.names(directory.hostPath, directory.status, Freshness::Quick);
    for (std::size_t place = names->firstStartingWith(Mark);
         place < names->count() && names->hostName(place).starts_with(Mark); ++place) {
        std::string_view name = names->hostName(place);
        std::optional<pid_t> process = markedProcess(name);
        if (!process || *process == ::getpid() || names->removedSinceRead(name)) continue;
        if (host.signal(*process, 0) != 0 && errno == ESRCH) left.emplace_back(name);
    }
    return left;
}

}  // namespace

void sweepLeftTemporaries(HostCalls& host, DirectoryCache& cache, const HostLocation& directory,
                          int descriptor) {
    for (const std::string& name : leftTemporaries(host, cache, directory)) {
        std::string at = descriptor == AT_FDCWD ? (directory.hostPath / name).string() : name;
        if (host.unlinkAt(descriptor, at.c_str()) == 0) cache.removed(directory.hostPath, name);
    }
}

void sweepLeftTemporariesInDrive(HostCalls& host, DirectoryCache& cache,
                                 const std::filesystem::path& driveRoot,
                                 const HostLocation& directory) {
    // A directory reached through a link may lie outside the drive: nothing there is touched.
    if (directory.throughLink || directory.link) return;
    try {
        std::vector<std::string> left = leftTemporaries(host, cache, directory);
        if (left.empty()) return;
        HostDirectory open = openFoundDirectory(host, driveRoot, directory);
        for (const std::string& name : left)
            if (host.unlinkAt(open.descriptor(), name.c_str()) == 0)
                cache.removed(directory.hostPath, name);
    } catch (const Failure&) {
        // Left for a later look; what the directory was opened for goes on.
    }
}

}  // namespace quorvex::dos
