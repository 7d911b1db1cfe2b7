#include "machine/dos/host/host_location.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <deque>

#include "machine/dos/host/host_directory.h"
#include "machine/dos/host/host_status_ahead.h"
#include "machine/dos/host/kept_attributes.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/new_name.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

// A failure to look at an entry: a name that is gone, a broken link or a link loop is nothing
// there to show; every other failure is the host's, and is thrown.
void throwUnlessNothingThere() {
    int error = errno;
    if (error == ENOENT || error == ELOOP || error == ENOTDIR) return;
    throwHostFailure(error, Service::Directory);
}

std::nullopt_t nothingThere() {
    throwUnlessNothingThere();
    return std::nullopt;
}

DirectoryEntry dotEntry(std::string name, const struct stat& status) {
    DirectoryEntry entry;
    entry.name = name;
    entry.longName = std::move(name);
    entry.attributes.directory = true;
    entry.modified = status.st_mtime;
    return entry;
}

DirectoryEntry entryOf(const struct stat& status, std::string shortName, std::string hostName,
                       std::optional<std::uint32_t> kept) {
    DirectoryEntry entry;
    entry.attributes = attributesOf(status, hostName, kept);
    entry.name = std::move(shortName);
    entry.longName = std::move(hostName);
    // FIFOs and devices count as empty files: their size means nothing to DOS.
    entry.size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    entry.special = !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    entry.modified = status.st_mtime;
    entry.permissions = static_cast<std::uint16_t>(status.st_mode & 0777);
    return entry;
}

std::optional<std::uint32_t> keptBits(HostCalls& host, AttributeDetail detail,
                                      const std::filesystem::path& path) {
    if (detail != AttributeDetail::Kept) return std::nullopt;
    return readKeptAttributes(host, path);
}

// The same for an entry of `directory`, its path made only when it is needed, its file system
// not asked again once it refused.
std::optional<std::uint32_t> keptBits(HostCalls& host, AttributeDetail detail,
                                      const std::filesystem::path& directory,
                                      const std::string& hostName, KeptAttributesReader& reader,
                                      dev_t device) {
    if (detail != AttributeDetail::Kept) return std::nullopt;
    return reader.read(host, directory / hostName, device);
}

bool isDirectoryType(unsigned char type) {
    return type == DT_DIR;
}

// Whether the type the directory gives leaves open that the name is a directory: a link or
// an unknown type is looked at to tell.
bool mayBeDirectory(unsigned char type) {
    return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

// Whether the type the directory gives tells all a listing by name needs: a directory, or
// an entry that is none (a link or an unknown type is looked at).
bool typeTells(unsigned char type) {
    return type != DT_LNK && type != DT_UNKNOWN;
}

// An entry described by its names and type alone: a directory or not, hidden as its name says.
DirectoryEntry entryByName(const std::string& shortName, const std::string& hostName,
                           bool directory) {
    DirectoryEntry entry;
    entry.name = shortName;
    entry.longName = hostName;
    entry.attributes.directory = directory;
    entry.attributes.hidden = !hostName.empty() && hostName.front() == '.';
    entry.attributes.archive = !directory;
    return entry;
}

}  // namespace

namespace {

// What a listing does with one name before any status is asked.
enum class Step : unsigned char {
    Skip,    // not listed
    ByName,  // listed by its name and the type the directory gives
    Status,  // looked at first
};

struct Listed {
    Step step = Step::Skip;
    bool matches = false;  // its short name matches the pattern
};

Listed stepOf(const DirectoryNames& names, std::uint32_t index, const std::string& shortName,
              const ListOptions& options, bool everyName) {
    bool matches = everyName || matchesPattern(options.pattern, shortName);
    unsigned char type = names.types[index];
    if (!matches) {
        if (options.subdirectories == Subdirectories::Matching || !mayBeDirectory(type))
            return {Step::Skip, false};
        if (options.subdirectories == Subdirectories::EveryToEnter && isDirectoryType(type))
            return {Step::ByName, false};
        return {Step::Status, false};
    }
    if (options.detail == AttributeDetail::Name && typeTells(type)) return {Step::ByName, true};
    return {Step::Status, true};
}

// A run of names in short-name order, with what the listing does with each; the statuses of
// those looked at are asked ahead (host_status_ahead.h).
struct Stretch {
    std::size_t from = 0, to = 0;  // places in byShortName
    std::vector<Listed> listed;
};

}  // namespace

void forEachHostEntry(DirectoryCache& cache, const HostLocation& directory, HostDirectory& open,
                      DotEntries dots, const ListOptions& options, Keeping keeping,
                      const EntryVisit& visit) {
    HostCalls& host = cache.host();
    std::shared_ptr<const DirectoryNames> names =
        cache.names(directory.hostPath, open, Freshness::Exact, keeping);
    bool everyName = options.pattern == "*.*" || options.pattern == "*";
    // Each entry is handed on as it is made: a huge directory is never held as entries.
    struct Entries {
        const EntryVisit& visit;
        DirectoryEntry made;
        bool stopped = false;
        void push_back(DirectoryEntry entry) {
            made = std::move(entry);
            stopped = !visit(made);
        }
    } entries{visit, {}};
    if (dots == DotEntries::With) {
        entries.push_back(dotEntry(".", open.status()));
        entries.push_back(dotEntry("..", open.status()));
    }
    KeptAttributesReader kept;
    const std::vector<std::uint32_t>& order = names->byShortName;
    // A huge directory is looked at in stretches whose statuses helpers ask for while the
    // stretches before are listed; a small one on this thread alone, in stretches too unless
    // the kept bits are read, which are read after each name's status as they always were.
    unsigned helpers = StatusAhead::helpersFor(order.size());
    const std::size_t stretchLength =
        helpers == 0 && options.detail == AttributeDetail::Kept ? 1 : 1024;
    const std::size_t aheadMost = helpers ? 2 * helpers + 2 : 1;
    StatusAhead ahead(host, open.descriptor(), helpers);
    std::deque<Stretch> stretches;
    std::size_t planned = 0;  // places in `order` given a stretch
    auto plan = [&] {
        Stretch stretch;
        stretch.from = planned;
        stretch.to = std::min(order.size(), planned + stretchLength);
        planned = stretch.to;
        std::vector<const char*> toLook;
        for (std::size_t at = stretch.from; at < stretch.to; ++at) {
            std::uint32_t index = order[at];
            // Every name matches "*.*": its short name is made once, when it is listed.
            stretch.listed.push_back(stepOf(*names, index,
                                            everyName ? std::string() : names->shortName(index),
                                            options, everyName));
            if (stretch.listed.back().step == Step::Status)
                toLook.push_back(names->read.c_str(names->byHostName[index]));
        }
        ahead.start(std::move(toLook));
        stretches.push_back(std::move(stretch));
    };
    while (!entries.stopped && (planned < order.size() || !stretches.empty())) {
        while (planned < order.size() && stretches.size() < aheadMost) plan();
        Stretch stretch = std::move(stretches.front());
        stretches.pop_front();
        std::vector<LookedStatus> looked = ahead.collect();
        std::size_t nextLooked = 0;
        for (std::size_t at = stretch.from; at < stretch.to && !entries.stopped; ++at) {
            std::uint32_t index = order[at];
            Listed listed = stretch.listed[at - stretch.from];
            if (listed.step == Step::Skip) continue;
            std::string shortName = names->shortName(index);
            std::string hostName(names->hostName(index));
            if (listed.step == Step::ByName) {
                bool isDirectory = !listed.matches || isDirectoryType(names->types[index]);
                entries.push_back(entryByName(shortName, hostName, isDirectory));
                continue;
            }
            const LookedStatus& status = looked[nextLooked++];
            if (status.error != 0) {
                errno = status.error;
                throwUnlessNothingThere();
                continue;
            }
            if (!listed.matches && !S_ISDIR(status.status.st_mode))
                continue;  // a link or a name of unknown type that was no directory
            if (!listed.matches && options.subdirectories == Subdirectories::EveryToEnter) {
                DirectoryEntry entry = entryByName(shortName, hostName, true);
                entry.link = status.link;
                entries.push_back(std::move(entry));
                continue;
            }
            DirectoryEntry entry = entryOf(status.status, shortName, hostName,
                                           keptBits(host, options.detail, directory.hostPath,
                                                    hostName, kept, status.status.st_dev));
            entry.link = status.link;
            entries.push_back(std::move(entry));
        }
    }
}

std::vector<DirectoryEntry> listHostDirectory(DirectoryCache& cache, const HostLocation& directory,
                                              HostDirectory& open, DotEntries dots,
                                              const ListOptions& options, Keeping keeping) {
    std::vector<DirectoryEntry> entries;
    forEachHostEntry(cache, directory, open, dots, options, keeping, [&](DirectoryEntry& entry) {
        entries.push_back(std::move(entry));
        return true;
    });
    return entries;
}

void forEachHostEntry(DirectoryCache& cache, const HostLocation& directory, DotEntries dots,
                      const ListOptions& options, const EntryVisit& visit) {
    HostDirectory open =
        HostDirectory::opened(cache.host(), AT_FDCWD, directory.hostPath.c_str(), Follow::Links);
    forEachHostEntry(cache, directory, open, dots, options, Keeping::Kept, visit);
}

std::vector<DirectoryEntry> listHostDirectory(DirectoryCache& cache, const HostLocation& directory,
                                              DotEntries dots, const ListOptions& options) {
    std::vector<DirectoryEntry> entries;
    forEachHostEntry(cache, directory, dots, options, [&](DirectoryEntry& entry) {
        entries.push_back(std::move(entry));
        return true;
    });
    return entries;
}

namespace {

std::optional<HostLocation> locateAmong(HostCalls& host, const DirectoryNames& names,
                                        const HostLocation& directory, int descriptor,
                                        std::string_view typed) {
    std::optional<DirectoryNames::Found> found = names.lookUp(typed);
    if (!found) return std::nullopt;
    HostLocation location;
    location.longName = std::move(found->hostName);
    location.hostPath = directory.hostPath / location.longName;
    location.shortNames = directory.shortNames;
    location.shortNames.push_back(std::move(found->shortName));
    location.throughLink = directory.throughLink || directory.link;
    const char* name =
        descriptor == AT_FDCWD ? location.hostPath.c_str() : location.longName.c_str();
    struct stat own {};
    if (host.statusAt(descriptor, name, own, Follow::NotLinks) != 0) return nothingThere();
    location.link = S_ISLNK(own.st_mode);
    location.status = own;
    if (location.link && host.statusAt(descriptor, name, location.status, Follow::Links) != 0)
        return nothingThere();
    return location;
}

}  // namespace

std::optional<HostLocation> locateIn(DirectoryCache& cache, const HostLocation& directory,
                                     std::string_view typed, int descriptor) {
    // The name as it stands first: a host name that is not UTF-8 is found by its own bytes.
    std::string converted = hostNameOf(typed);
    auto among = [&](const DirectoryNames& names) {
        std::optional<HostLocation> found =
            locateAmong(cache.host(), names, directory, descriptor, typed);
        if (!found && converted != typed)
            found = locateAmong(cache.host(), names, directory, descriptor, converted);
        return found;
    };
    std::shared_ptr<const DirectoryNames> names =
        cache.names(directory.hostPath, directory.status, Freshness::Quick);
    std::optional<HostLocation> location = among(*names);
    // Names kept from a directory that changed a moment ago may lack the newest ones.
    if (!location && !names->settled && !names->ownChangesOnly) {
        names = cache.names(directory.hostPath, directory.status, Freshness::Exact);
        location = among(*names);
    }
    return location;
}

std::optional<HostLocation> locate(DirectoryCache& cache, HostLocation root,
                                   const std::vector<std::string>& components) {
    HostLocation location = std::move(root);
    for (std::size_t index = 0; index < components.size(); ++index) {
        if (!S_ISDIR(location.status.st_mode)) throw Failure(FailureCode::PathNotFound);
        std::optional<HostLocation> next = locateIn(cache, location, components[index]);
        if (!next) {
            if (index + 1 == components.size()) return std::nullopt;
            throw Failure(FailureCode::PathNotFound);
        }
        location = std::move(*next);
    }
    return location;
}

HostLocation locateDirectory(DirectoryCache& cache, HostLocation root,
                             const std::vector<std::string>& components) {
    std::optional<HostLocation> location = locate(cache, std::move(root), components);
    if (!location || !S_ISDIR(location->status.st_mode)) throw Failure(FailureCode::PathNotFound);
    return std::move(*location);
}

namespace {

// Whether the name `name` in `directory` is a link that leads nowhere.
bool isBrokenLink(HostCalls& host, const HostLocation& directory, std::string_view name) {
    std::filesystem::path path = directory.hostPath / std::string(name);
    struct stat status {};
    if (host.status(path, status, Follow::NotLinks) != 0 || !S_ISLNK(status.st_mode)) return false;
    if (host.status(path, status, Follow::Links) == 0) return false;
    return errno == ENOENT || errno == ELOOP || errno == ENOTDIR;
}

}  // namespace

std::vector<std::string> brokenLinksIn(DirectoryCache& cache, const HostLocation& directory,
                                       std::string_view pattern) {
    HostCalls& host = cache.host();
    // As fresh as a look-up's: a listing that just read the directory left them exact.
    std::shared_ptr<const DirectoryNames> names =
        cache.names(directory.hostPath, directory.status, Freshness::Quick);
    std::vector<std::string> broken;
    auto take = [&](std::string_view hostName) {
        if (!hostName.empty() && hostName.front() != '.' && isBrokenLink(host, directory, hostName))
            broken.emplace_back(hostName);
    };
    if (!hasWildcards(pattern)) {
        if (std::optional<DirectoryNames::Found> found = names->lookUp(pattern))
            take(found->hostName);
        return broken;
    }
    for (std::uint32_t index : names->byShortName) {
        unsigned char type = names->types[index];
        if (type != DT_LNK && type != DT_UNKNOWN) continue;
        if (matchesPattern(pattern, names->shortName(index))) take(names->hostName(index));
    }
    return broken;
}

bool isReadOnly(const struct stat& status) {
    return (status.st_mode & S_IWUSR) == 0;
}

Attributes attributesOf(const struct stat& status, std::string_view hostName,
                        std::optional<std::uint32_t> kept) {
    Attributes attributes;
    attributes.directory = S_ISDIR(status.st_mode);
    attributes.hidden = !hostName.empty() && hostName.front() == '.';
    attributes.readOnly = isReadOnly(status);
    attributes.archive = !attributes.directory;
    if (kept) {
        attributes.hidden = attributes.hidden || (*kept & dos_bits::Hidden) != 0;
        attributes.system = (*kept & dos_bits::System) != 0;
        attributes.archive = (*kept & dos_bits::Archive) != 0;
    }
    return attributes;
}

DirectoryEntry entryOf(const HostLocation& location, AttributeDetail detail, HostCalls& host) {
    DirectoryEntry entry = entryOf(
        location.status, location.shortNames.empty() ? std::string() : location.shortNames.back(),
        location.longName, keptBits(host, detail, location.hostPath));
    entry.link = location.link;
    return entry;
}

}  // namespace quorvex::dos
