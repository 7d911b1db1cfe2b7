#include "machine/dos/directory_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "machine/ascii.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/short_names.h"

namespace quorvex::dos {

namespace {

// Enough directories for a deep walk; beyond it the cache starts afresh.
constexpr std::size_t MostDirectories = 256;
// Host file times tick coarsely (a few milliseconds): a directory changed this recently may
// change again without its time moving, so its names are not kept.
constexpr std::chrono::seconds SettleTime{1};

std::vector<std::string> readHostNames(HostCalls& host, const std::filesystem::path& directory) {
    DIR* stream = host.openDirectory(directory);
    if (!stream) throwHostFailure(errno, Service::Directory);
    std::vector<std::string> names;
    while (dirent* entry = host.readDirectory(stream)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    int error = errno;
    host.closeDirectory(stream);
    if (error != 0) throwHostFailure(error, Service::Directory);
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<DirectoryNames> namesOf(std::vector<std::string> hostNames) {
    auto names = std::make_shared<DirectoryNames>();
    names->shortNames = assignShortNames(hostNames);
    names->hostNames = std::move(hostNames);
    names->byShortName.reserve(names->hostNames.size());
    names->byFoldedName.reserve(names->hostNames.size());
    for (std::size_t index = 0; index < names->hostNames.size(); ++index) {
        names->byShortName.emplace(names->shortNames[index], index);
        // Sorted order: of names alike but for case, the first wins.
        names->byFoldedName.emplace(lowerCase(names->hostNames[index]), index);
    }
    return names;
}

bool settled(const std::timespec& time) {
    auto now = std::chrono::system_clock::now();
    auto then = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
    return now - then > SettleTime;
}

}  // namespace

std::optional<std::size_t> DirectoryNames::find(std::string_view typed) const {
    auto exact = std::lower_bound(hostNames.begin(), hostNames.end(), typed);
    if (exact != hostNames.end() && *exact == typed)
        return static_cast<std::size_t>(exact - hostNames.begin());
    // "README." names README.
    std::size_t last = typed.find_last_not_of('.');
    if (last != std::string_view::npos) typed = typed.substr(0, last + 1);
    if (auto found = byShortName.find(upperCase(typed)); found != byShortName.end())
        return found->second;
    if (auto found = byFoldedName.find(lowerCase(typed)); found != byFoldedName.end())
        return found->second;
    return std::nullopt;
}

bool DirectoryCache::Stamp::operator==(const Stamp& other) const {
    return identity == other.identity && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
}

std::shared_ptr<const DirectoryNames> DirectoryCache::names(const std::filesystem::path& directory,
                                                            Freshness freshness) {
    struct stat status {};
    if (host_.status(directory, status, Follow::Links) != 0)
        throwHostFailure(errno, Service::Directory);
    Stamp stamp{identityOf(status), status.st_mtim, status.st_ctim};
    auto found = directories_.find(directory.string());
    if (found != directories_.end() && found->second.stamp == stamp &&
        (found->second.names->settled || freshness == Freshness::Quick))
        return found->second.names;

    std::shared_ptr<DirectoryNames> names = namesOf(readHostNames(host_, directory));
    names->settled = settled(status.st_mtim) && settled(status.st_ctim);
    if (found != directories_.end()) {
        found->second = Cached{stamp, names};
    } else {
        if (directories_.size() >= MostDirectories) directories_.clear();
        directories_.emplace(directory.string(), Cached{stamp, names});
    }
    return names;
}

}  // namespace quorvex::dos
