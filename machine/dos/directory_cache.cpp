/*
 * Reads a host directory's names, pairs them with short names, and answers later requests from
 * memory while the directory's identity and times stay the same. A request compares the kept
 * entry's stamp with the directory's present status; on a mismatch the names are read again,
 * sorted, given short names and put at the front of a list whose tail is dropped once a byte limit
 * is passed. Changes reported by the machine itself are laid over the names read as additions and
 * removals, which saves a new read. Callers share the names they get, so an entry somebody still
 * holds is dropped instead of patched.
 */
#include "machine/dos/directory_cache.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include "machine/ascii.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_directory.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_identity.h"

namespace quorvex::dos {

namespace {

// Host file times tick coarsely (a few milliseconds): a directory changed this recently may
// change again without its time moving, so its names are not kept.
constexpr std::chrono::seconds SettleTime{1};

// The first bytes of a name as a number that sorts as the name does, so most comparisons
// in a sort are of numbers.
std::uint64_t sortKey(const std::string& name) {
    std::uint64_t key = 0;
    // A name shorter than eight bytes is filled up with zeros, so "A" sorts before "AB". The cast
    // to unsigned char keeps bytes above 0x7F from spreading their sign over the key, and matches
    // the order std::string compares in.
    for (std::size_t index = 0; index < 8; ++index) {
        key <<= 8;
        if (index < name.size()) key |= static_cast<unsigned char>(name[index]);
    }
    return key;
}

// The host names, sorted, each with the file type the directory gives for it.
void readHostNames(HostDirectory& directory, DirectoryNames& names) {
    HostNames read;
    directory.readAllNames(read);
    struct Sorted {
        std::uint64_t key;    // of the name
        std::uint32_t index;  // into what was read; Placed once it is in its sorted place
    };
    constexpr std::uint32_t Placed = UINT32_MAX;
    std::vector<Sorted> order;
    order.reserve(read.names.size());
    for (std::uint32_t index = 0; index < read.names.size(); ++index)
        order.push_back({sortKey(read.names[index]), index});
    // Equal keys only say that the first eight bytes agree, so "LONGNAME1" and "LONGNAME2" are
    // settled by comparing the whole names.
    std::sort(order.begin(), order.end(), [&](const Sorted& left, const Sorted& right) {
        if (left.key != right.key) return left.key < right.key;
        return read.names[left.index] < read.names[right.index];
    });
    // Each name moved to its sorted place in the names read, one cycle of places at a time, so
    // a huge directory's names are never held twice.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        // Places visited by an earlier cycle are already filled; following them again would use
        // the Placed mark as an index.
        if (order[start].index == Placed) continue;
        std::string first = std::move(read.names[start]);
        unsigned char firstType = read.types[start];
        for (std::uint32_t at = start;;) {
            std::uint32_t from = std::exchange(order[at].index, Placed);
            if (from == start) {
                read.names[at] = std::move(first);
                read.types[at] = firstType;
                break;
            }
            read.names[at] = std::move(read.names[from]);
            read.types[at] = read.types[from];
            at = from;
        }
    }
    names.hostNames = std::move(read.names);
    names.types = std::move(read.types);
}

// A time in the future, as after the clock was set back, gives a negative age and so counts as not
// settled.
bool settled(const std::timespec& time) {
    auto now = std::chrono::system_clock::now();
    auto then = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
    return now - then > SettleTime;
}

std::size_t bytesOf(const std::string& text) {
    // A short text lives inside the string itself.
    return sizeof(std::string) + (text.capacity() > 15 ? text.capacity() + 1 : 0);
}

}  // namespace

// The binary search needs hostNames in plain byte order, as readHostNames leaves them. Names added
// or removed since the read are not considered here.
std::optional<std::size_t> DirectoryNames::readIndex(std::string_view hostName) const {
    auto found = std::lower_bound(hostNames.begin(), hostNames.end(), hostName);
    if (found == hostNames.end() || *found != hostName) return std::nullopt;
    return static_cast<std::size_t>(found - hostNames.begin());
}

// byShortName holds indexes into shortNames, ordered by the short names they point to, so the
// comparison goes through the index.
std::optional<std::uint32_t> DirectoryNames::findShortName(std::string_view shortName) const {
    auto found = std::lower_bound(
        byShortName.begin(), byShortName.end(), shortName,
        [&](std::uint32_t index, std::string_view wanted) { return shortNames[index] < wanted; });
    if (found != byShortName.end() && shortNames[*found] == shortName) return *found;
    return std::nullopt;
}

std::optional<std::size_t> DirectoryNames::find(std::string_view typed) const {
    // A short name as the screen shows it means the file it was shown for, even where another
    // file's host name is spelt the same way.
    if (std::optional<std::uint32_t> shown = findShortName(typed)) return *shown;
    if (std::optional<std::size_t> exact = readIndex(typed)) return exact;
    // "README." names README.
    std::size_t last = typed.find_last_not_of('.');
    // A name of nothing but dots is left as typed, since there is no other character to cut after.
    if (last != std::string_view::npos) typed = typed.substr(0, last + 1);
    if (std::optional<std::uint32_t> byShort = findShortName(upperCase(typed))) return *byShort;

    // The order by lower-case name is built at the first lookup that gets this far and kept for
    // later ones. Differing sizes mean it has not been built; in an empty directory both are zero
    // and the search below finds nothing.
    if (byFoldedName_.size() != hostNames.size()) {
        std::vector<std::string> folded;
        folded.reserve(hostNames.size());
        for (const std::string& name : hostNames) folded.push_back(lowerCase(name));
        byFoldedName_.resize(hostNames.size());
        for (std::uint32_t index = 0; index < byFoldedName_.size(); ++index)
            byFoldedName_[index] = index;
        // Sorted order breaks ties: of names alike but for case, the first wins.
        std::stable_sort(
            byFoldedName_.begin(), byFoldedName_.end(),
            [&](std::uint32_t left, std::uint32_t right) { return folded[left] < folded[right]; });
    }
    std::string lower = lowerCase(typed);
    auto byFolded = std::lower_bound(byFoldedName_.begin(), byFoldedName_.end(), lower,
                                     [&](std::uint32_t index, const std::string& wanted) {
                                         // The lower-case names were only held for the sort, so
                                         // the search folds again just the few names it compares.
                                         return lowerCase(hostNames[index]) < wanted;
                                     });
    if (byFolded != byFoldedName_.end() && lowerCase(hostNames[*byFolded]) == lower)
        return *byFolded;
    return std::nullopt;
}

// Answers for the directory as it is now: a name added since the read counts, and a name that was
// read counts unless it has been removed.
bool DirectoryNames::contains(std::string_view hostName) const {
    std::string name(hostName);
    if (!added_.empty() && added_.count(name) > 0) return true;
    return readIndex(hostName) && !removedSinceRead(name);
}

// The same rule for short names: the short name of a file removed since the read no longer counts
// as taken.
bool DirectoryNames::hasShortName(const std::string& shortName) const {
    if (!addedByShort_.empty() && addedByShort_.count(shortName) > 0) return true;
    auto found = std::lower_bound(
        byShortName.begin(), byShortName.end(), shortName,
        [&](std::uint32_t index, const std::string& wanted) { return shortNames[index] < wanted; });
    return found != byShortName.end() && shortNames[*found] == shortName &&
           !removedSinceRead(hostNames[*found]);
}

// Without patches, find alone decides. With them, its steps are repeated over both the names read
// and the names added, and a name read is passed over once it has been removed.
std::optional<DirectoryNames::Found> DirectoryNames::lookUp(std::string_view typed) const {
    if (added_.empty() && removed_.empty()) {
        std::optional<std::size_t> index = find(typed);
        if (!index) return std::nullopt;
        return Found{hostNames[*index], shortNames[*index]};
    }
    std::string exact(typed);
    // Short names spelt exactly as typed come first here too, so an added file shown under a short
    // name is preferred to another file whose host name is spelt that way.
    if (auto found = addedByShort_.find(exact); found != addedByShort_.end())
        return Found{found->second, found->first};
    if (std::optional<std::uint32_t> shown = findShortName(typed);
        shown && !removedSinceRead(hostNames[*shown]))
        return Found{hostNames[*shown], shortNames[*shown]};
    if (auto found = added_.find(exact); found != added_.end())
        return Found{found->first, found->second};
    std::string_view trimmed = typed;
    std::size_t last = trimmed.find_last_not_of('.');
    if (last != std::string_view::npos) trimmed = trimmed.substr(0, last + 1);
    if (auto found = addedByShort_.find(upperCase(trimmed)); found != addedByShort_.end())
        return Found{found->second, found->first};
    std::optional<std::size_t> index = find(typed);
    if (index && !removedSinceRead(hostNames[*index]))
        return Found{hostNames[*index], shortNames[*index]};
    if (auto found = addedByFolded_.find(lowerCase(trimmed)); found != addedByFolded_.end())
        return Found{found->second, added_.at(found->second)};
    return std::nullopt;
}

// A name is either brought back after a removal, already known and left alone, or entered in the
// three maps of added names. For a name brought back, the short name passed in is ignored.
void DirectoryNames::add(const std::string& hostName, const std::string& shortName) {
    if (removedSinceRead(hostName)) {
        removed_.erase(hostName);  // back under the short name it was read with
        return;
    }
    if (readIndex(hostName) || added_.count(hostName) > 0) return;
    added_.emplace(hostName, shortName);
    addedByShort_.emplace(shortName, hostName);
    // Of added names alike but for case, emplace keeps the first: after "Readme" and then
    // "README", the key "readme" still leads to "Readme".
    addedByFolded_.emplace(lowerCase(hostName), hostName);
}

// An added name is taken out of the maps again. A name that was read stays in the vectors and is
// only marked as removed, since erasing it would shift the indexes that byShortName and the folded
// order hold.
void DirectoryNames::remove(const std::string& hostName) {
    if (auto found = added_.find(hostName); found != added_.end()) {
        addedByShort_.erase(found->second);
        // The folded entry may belong to another added name that differs only in case, and then it
        // has to stay.
        if (auto folded = addedByFolded_.find(lowerCase(hostName));
            folded != addedByFolded_.end() && folded->second == hostName)
            addedByFolded_.erase(folded);
        added_.erase(found);
        return;
    }
    if (readIndex(hostName)) removed_.insert(hostName);
}

std::size_t DirectoryNames::bytes() const {
    std::size_t total = sizeof(DirectoryNames);
    for (const std::string& name : hostNames) total += bytesOf(name);
    for (const std::string& name : shortNames) total += bytesOf(name);
    total += types.capacity();
    // The folded order is counted before it exists, because a lookup may build it after the
    // entry's size was recorded.
    total += 2 * byShortName.capacity() * sizeof(std::uint32_t);  // with the folded order
    return total;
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
    return names(directory, status, freshness);
}

std::shared_ptr<const DirectoryNames> DirectoryCache::names(const std::filesystem::path& directory,
                                                            const struct stat& status,
                                                            Freshness freshness) {
    // The status was taken before the directory is opened and read. If a name changes in between,
    // the stamp kept is the older one, and the next request sees different times and reads again.
    if (std::shared_ptr<const DirectoryNames> kept = keptNames(directory, status, freshness))
        return kept;
    HostDirectory open = HostDirectory::opened(host_, AT_FDCWD, directory.c_str(), Follow::Links);
    return readNames(directory, status, open, Keeping::Kept);
}

std::shared_ptr<const DirectoryNames> DirectoryCache::names(const std::filesystem::path& directory,
                                                            HostDirectory& open,
                                                            Freshness freshness, Keeping keeping) {
    const struct stat& status = open.status();
    if (std::shared_ptr<const DirectoryNames> kept = keptNames(directory, status, freshness))
        return kept;
    return readNames(directory, status, open, keeping);
}

// Gives null when nothing is kept, when the stamp differs, or when an exact answer is wanted from
// names read too soon after a change. A quick lookup accepts those last ones.
std::shared_ptr<const DirectoryNames> DirectoryCache::keptNames(
    const std::filesystem::path& directory, const struct stat& status, Freshness freshness) {
    auto found = byPath_.find(directory.native());
    if (found == byPath_.end()) return nullptr;
    Cached& cached = *found->second;
    if (cached.stamp != Stamp{identityOf(status), status.st_mtim, status.st_ctim} ||
        (!cached.names->settled && freshness == Freshness::Exact))
        return nullptr;
    // Splicing moves the list node without copying it, so the iterator stored in byPath_ stays
    // valid.
    recent_.splice(recent_.begin(), recent_, found->second);  // used last
    return cached.names;
}

std::shared_ptr<const DirectoryNames> DirectoryCache::readNames(
    const std::filesystem::path& directory, const struct stat& status, HostDirectory& open,
    Keeping keeping) {
    Stamp stamp{identityOf(status), status.st_mtim, status.st_ctim};
    std::shared_ptr<const DirectoryNames> previous;
    // The old names are wanted even though they are out of date: they tell the short name table
    // which host names were already there before this read.
    if (auto found = byPath_.find(directory.native()); found != byPath_.end())
        previous = found->second->names;
    auto names = std::make_shared<DirectoryNames>();
    readHostNames(open, *names);
    // A directory whose names all keep themselves needs no table of its own.
    auto table = shortNames_.find(stamp.identity);
    // This table is used only when the directory has none yet, and it is stored below only if the
    // assignment put something in it.
    ShortNameTable fresh;
    ShortNames assigned = (table != shortNames_.end() ? table->second : fresh)
                              .assign(names->hostNames, [&](std::string_view hostName) {
                                  return previous && previous->contains(hostName);
                              });
    if (table == shortNames_.end() && !fresh.empty())
        shortNames_.emplace(stamp.identity, std::move(fresh));
    names->shortNames = std::move(assigned.shortNames);
    names->byShortName = std::move(assigned.byShortName);
    // Both times must have settled, since the stamp compares both and either could hide a further
    // change within the same tick.
    names->settled = settled(status.st_mtim) && settled(status.st_ctim);
    previous.reset();
    if (keeping == Keeping::Kept) keep(Cached{directory.native(), stamp, names});
    return names;
}

// Gives the kept names for changing in place, or null when there is nothing to patch. The stamp is
// moved on to the directory's present status, so the machine's own change is not taken for someone
// else's. A caller must therefore make the change on the host first; otherwise that change
// outdates the new stamp.
DirectoryNames* DirectoryCache::toPatch(const std::filesystem::path& directory,
                                        const struct stat* now) {
    auto found = byPath_.find(directory.native());
    if (found == byPath_.end()) return nullptr;
    Cached& cached = *found->second;
    struct stat status {};
    if (now) status = *now;
    // A use count above one means a caller still holds these names, which must not change under
    // it. In that case, or when the status cannot be had, the entry is dropped and the next
    // request reads the directory.
    if (cached.names.use_count() != 1 ||
        (!now && host_.status(directory, status, Follow::Links) != 0)) {
        // The size has to be subtracted first, because `cached` refers into the list node erased
        // next.
        bytes_ -= cached.bytes;
        recent_.erase(found->second);
        byPath_.erase(found);
        return nullptr;
    }
    cached.stamp = Stamp{identityOf(status), status.st_mtim, status.st_ctim};
    // Another program may have changed the directory within the same tick, so an exact request
    // reads it again, while quick lookups use the patched names.
    cached.names->settled = false;
    cached.names->ownChangesOnly = true;
    return cached.names.get();
}

void DirectoryCache::added(const std::filesystem::path& directory, const std::string& hostName) {
    patchAdded(directory, hostName, nullptr);
}

void DirectoryCache::added(const std::filesystem::path& directory, const std::string& hostName,
                           const struct stat& now) {
    patchAdded(directory, hostName, &now);
}

void DirectoryCache::patchAdded(const std::filesystem::path& directory, const std::string& hostName,
                                const struct stat* now) {
    DirectoryNames* names = toPatch(directory, now);
    if (!names || names->contains(hostName)) return;
    const Cached& cached = *byPath_.at(directory.native());
    // A name coming back after a removal needs no new short name, as add restores the one it was
    // read with. For any other name the directory's table picks one, asking hasShortName which are
    // in use.
    std::string shortName =
        names->removedSinceRead(hostName)
            ? std::string()
            : shortNames_[cached.stamp.identity].giveOne(
                  hostName, [&](const std::string& name) { return names->hasShortName(name); });
    names->add(hostName, shortName);
}

void DirectoryCache::removed(const std::filesystem::path& directory, const std::string& hostName) {
    if (DirectoryNames* names = toPatch(directory, nullptr)) names->remove(hostName);
}

// Records a directory as empty without reading it. The names are not marked settled, so an exact
// request still reads the host.
void DirectoryCache::madeEmpty(const std::filesystem::path& directory, const struct stat& status) {
    auto names = std::make_shared<DirectoryNames>();
    names->ownChangesOnly = true;
    keep(Cached{directory.native(), Stamp{identityOf(status), status.st_mtim, status.st_ctim},
                std::move(names)});
}

void DirectoryCache::keep(Cached cached) {
    if (auto found = byPath_.find(cached.path); found != byPath_.end()) {
        bytes_ -= found->second->bytes;
        recent_.erase(found->second);
        byPath_.erase(found);
    }
    cached.bytes = cached.names->bytes();
    bytes_ += cached.bytes;
    // The path is copied because the entry is moved into the list before the map needs its key.
    std::string path = cached.path;
    recent_.push_front(std::move(cached));
    byPath_.emplace(std::move(path), recent_.begin());
    trim();
}

void DirectoryCache::trim() {
    // The newest entry stays even if it alone exceeds the limit. With a limit of 100 and sizes 120
    // and 30, newest first, the 30 is dropped and the 120 kept.
    while (bytes_ > mostBytes_ && recent_.size() > 1) {
        Cached& oldest = recent_.back();
        bytes_ -= oldest.bytes;
        // The map entry goes first, since its key is looked up by the path stored in the list node
        // that pop_back destroys.
        byPath_.erase(oldest.path);
        recent_.pop_back();
    }
}

}  // namespace quorvex::dos
