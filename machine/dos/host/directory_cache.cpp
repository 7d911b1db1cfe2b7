/*
 * Turns a host directory into sorted names with their short names, and keeps the result so later
 * look-ups need not read it again. A names() call compares the directory's current identity and
 * times with the stamp kept for its path; on a match the kept names are handed out, otherwise the
 * directory is read, sorted and given short names. Changes made by this layer arrive through
 * added() and removed(), which patch the kept names and renew their stamp, and many additions are
 * later folded into the sorted arrays. The list of entries, its index by path and the byte total
 * must change together, while the short-name tables outlive the entries.
 */
#include "machine/dos/host/directory_cache.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <utility>

#include "machine/ascii.h"
#include "machine/dos/host/host_directory.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_identity.h"

namespace quorvex::dos {

namespace {

// Patches beyond this many, and beyond an eighth of the names read, are taken into them.
constexpr std::size_t FoldAfter = 4096;

// Host file times tick coarsely (a few milliseconds): a directory changed this recently may
// change again without its time moving, so its names are not kept.
constexpr std::chrono::seconds SettleTime{1};

// The first bytes of a name as a number that sorts as the name does, so most comparisons
// in a sort are of numbers.
std::uint64_t sortKey(std::string_view name) {
    // "AB" gives 0x4142000000000000: the first byte lands highest, and a short name is filled with
    // zero bytes so that it sorts before a longer one it begins. The unsigned cast keeps bytes of
    // 0x80 and above from spreading their sign into the bytes already placed.
    std::uint64_t key = 0;
    for (std::size_t index = 0; index < 8; ++index) {
        key <<= 8;
        if (index < name.size()) key |= static_cast<unsigned char>(name[index]);
    }
    return key;
}

// The indices of `names` in the order of the names. Each index is sorted inside a number
// that leads with the name's first bytes, so most comparisons are of numbers and only the
// numbers are held; names alike in those bytes are then sorted among themselves.
std::vector<std::uint32_t> sortedOrder(const NameList& names) {
    std::size_t count = names.size();
    // The low bits must be enough to number every name. For 1000 names that is 10 bits (1024
    // places), which leaves 54 bits for the name: six whole bytes and part of the seventh.
    int indexBits = 1;
    while (indexBits < 32 && (std::uint64_t{1} << indexBits) < count) ++indexBits;
    const std::uint64_t indexMask = (std::uint64_t{1} << indexBits) - 1;
    std::vector<std::uint64_t> keyed(count);
    for (std::size_t index = 0; index < count; ++index)
        keyed[index] = (sortKey(names[index]) & ~indexMask) | index;
    std::sort(keyed.begin(), keyed.end());
    // Numbers equal above the index bits say nothing about the order of their names. Among 1000
    // names "config1" and "config2" differ only in bits the index took, so their run is sorted
    // again by the whole names. Sorting inside a run leaves the runs themselves in place.
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && (keyed[end] & ~indexMask) == (keyed[start] & ~indexMask)) ++end;
        if (end - start > 1)
            std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(start),
                      keyed.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](std::uint64_t left, std::uint64_t right) {
                          return names[left & indexMask] < names[right & indexMask];
                      });
        start = end;
    }
    std::vector<std::uint32_t> order(count);
    for (std::size_t place = 0; place < count; ++place)
        order[place] = static_cast<std::uint32_t>(keyed[place] & indexMask);
    return order;
}

// The host names as read, with each's file type the directory gives, and their order by
// name: a huge directory's names are held once, and only their indices are sorted.
void readHostNames(HostDirectory& directory, DirectoryNames& names) {
    HostNames read;
    directory.readAllNames(read);
    std::vector<std::uint32_t> order = sortedOrder(read.names);
    // The types are put in sorted order, so that types[place] belongs to hostName(place); the
    // names stay where they were read, which keeps the indices in `order` good after the move.
    names.types.resize(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        names.types[place] = read.types[order[place]];
    names.read = std::move(read.names);
    names.byHostName = std::move(order);
}

// A time ahead of the system clock gives a negative age and so counts as not settled.
bool settled(const std::timespec& time) {
    auto now = std::chrono::system_clock::now();
    auto then = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
    return now - then > SettleTime;
}

}  // namespace

// A binary search by exact bytes for the place in host-name order. It sees only the names as read,
// including those removed since, so callers check removedSinceRead themselves.
std::optional<std::size_t> DirectoryNames::readIndex(std::string_view wanted) const {
    std::size_t first = 0, last = count();
    while (first < last) {
        std::size_t middle = first + (last - first) / 2;
        if (hostName(middle) < wanted) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    // The end is tested first, because hostName(count()) would index past the array; an empty
    // directory stops here too.
    if (first == count() || hostName(first) != wanted) return std::nullopt;
    return first;
}

// Gives the first place whose name is not below `prefix`, which may be count() or a name that does
// not begin with it. A caller walks on from there and tests each name.
std::size_t DirectoryNames::firstStartingWith(std::string_view prefix) const {
    std::size_t first = 0, last = count();
    while (first < last) {
        std::size_t middle = first + (last - first) / 2;
        if (hostName(middle) < prefix) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first;
}

// The search runs over the short-name order, but the result is a place in host-name order, usable
// with hostName() and shortName(). The host name goes into each comparison because a name may keep
// itself as its short name.
std::optional<std::uint32_t> DirectoryNames::findShortName(std::string_view shortName) const {
    auto found = std::lower_bound(byShortName.begin(), byShortName.end(), shortName,
                                  [&](std::uint32_t place, std::string_view wanted) {
                                      return shortNames.compare(place, hostName(place), wanted) < 0;
                                  });
    if (found != byShortName.end() && shortNames.compare(*found, hostName(*found), shortName) == 0)
        return *found;
    return std::nullopt;
}

namespace {

// The names compared as if both were in lower case.
int compareFolded(std::string_view left, std::string_view right) {
    std::size_t common = std::min(left.size(), right.size());
    for (std::size_t index = 0; index < common; ++index) {
        auto one = static_cast<unsigned char>(asciiLower(left[index]));
        auto other = static_cast<unsigned char>(asciiLower(right[index]));
        if (one != other) return one < other ? -1 : 1;
    }
    // When one name begins the other, the shorter sorts first. The sort and the search in find()
    // both use this order, and must go on doing so.
    return left.size() == right.size() ? 0 : left.size() < right.size() ? -1 : 1;
}

}  // namespace

std::optional<std::size_t> DirectoryNames::find(std::string_view typed) const {
    // A short name as the screen shows it means the file it was shown for, even where another
    // file's host name is spelt the same way.
    if (std::optional<std::uint32_t> shown = findShortName(typed)) return *shown;
    if (std::optional<std::size_t> exact = readIndex(typed)) return exact;
    // "README." names README.
    std::size_t last = typed.find_last_not_of('.');
    // A name of dots alone has no other character to end at, and is left as typed.
    if (last != std::string_view::npos) typed = typed.substr(0, last + 1);
    if (std::optional<std::uint32_t> byShort = findShortName(upperCase(typed))) return *byShort;

    // The order by folded name is built only when a look-up gets this far. A size differing from
    // count() means it is not built yet, which is why fold() empties it.
    if (byFoldedName_.size() != count()) {
        byFoldedName_.resize(count());
        for (std::uint32_t place = 0; place < byFoldedName_.size(); ++place)
            byFoldedName_[place] = place;
        // Sorted order breaks ties: of names alike but for case, the first wins.
        std::stable_sort(byFoldedName_.begin(), byFoldedName_.end(),
                         [&](std::uint32_t left, std::uint32_t right) {
                             return compareFolded(hostName(left), hostName(right)) < 0;
                         });
    }
    // With "LongFileName.text" and "longfilename.text" both read, typing "LONGFILENAME.TEXT" lands
    // on the first, as capitals sort before small letters in host-name order.
    auto byFolded = std::lower_bound(byFoldedName_.begin(), byFoldedName_.end(), typed,
                                     [&](std::uint32_t place, std::string_view wanted) {
                                         return compareFolded(hostName(place), wanted) < 0;
                                     });
    if (byFolded != byFoldedName_.end() && compareFolded(hostName(*byFolded), typed) == 0)
        return *byFolded;
    return std::nullopt;
}

bool DirectoryNames::contains(std::string_view hostName) const {
    std::string name(hostName);
    // The made names are asked first; a name that was read counts only while it is not marked as
    // removed.
    if (!added_.empty() && added_.count(name) > 0) return true;
    return readIndex(hostName) && !removedSinceRead(name);
}

// The short name of a file removed since the read counts as not in use.
bool DirectoryNames::hasShortName(const std::string& shortName) const {
    if (!addedByShort_.empty() && addedByShort_.count(shortName) > 0) return true;
    std::optional<std::uint32_t> found = findShortName(shortName);
    return found && !removedSinceRead(hostName(*found));
}

// The answer holds copies of the names, so it stays good after later patches. The steps follow the
// order of find(), with the made names tried beside those read.
std::optional<DirectoryNames::Found> DirectoryNames::lookUp(std::string_view typed) const {
    if (added_.empty() && removed_.empty()) {
        std::optional<std::size_t> index = find(typed);
        if (!index) return std::nullopt;
        return Found{std::string(hostName(*index)), shortName(*index)};
    }
    // From here on there are patches. A short name exactly as shown is tried before any host name,
    // first among the names made and then among those read.
    std::string exact(typed);
    if (auto found = addedByShort_.find(exact); found != addedByShort_.end())
        return Found{found->second, found->first};
    if (std::optional<std::uint32_t> shown = findShortName(typed);
        shown && !removedSinceRead(hostName(*shown)))
        return Found{std::string(hostName(*shown)), shortName(*shown)};
    if (auto found = added_.find(exact); found != added_.end())
        return Found{found->first, found->second};
    std::string_view trimmed = typed;
    std::size_t last = trimmed.find_last_not_of('.');
    if (last != std::string_view::npos) trimmed = trimmed.substr(0, last + 1);
    if (auto found = addedByShort_.find(upperCase(trimmed)); found != addedByShort_.end())
        return Found{found->second, found->first};
    // find() knows nothing of the patches, so what it gives may be a name since removed; the
    // search then goes on to the names made, in any case.
    std::optional<std::size_t> index = find(typed);
    if (index && !removedSinceRead(hostName(*index)))
        return Found{std::string(hostName(*index)), shortName(*index)};
    if (auto found = addedByFolded_.find(lowerCase(trimmed)); found != addedByFolded_.end())
        return Found{found->second, added_.at(found->second)};
    // Each value in addedByFolded_ is a key of added_, which the at() above relies on; add() and
    // remove() keep the two in step.
    return std::nullopt;
}

void DirectoryNames::add(const std::string& hostName, const std::string& shortName) {
    // The name is still in the arrays as read, so taking away its mark is enough, and the
    // `shortName` passed in is not used.
    if (removedSinceRead(hostName)) {
        removed_.erase(hostName);  // back under the short name it was read with
        return;
    }
    // Names made and names read must stay apart: fold() merges the two lists without looking for
    // equal names.
    if (readIndex(hostName) || added_.count(hostName) > 0) return;
    added_.emplace(hostName, shortName);
    addedByShort_.emplace(shortName, hostName);
    // emplace leaves an entry that is already there, so of made names alike but for case the first
    // made is the one found.
    addedByFolded_.emplace(lowerCase(hostName), hostName);
    // With 1000 names read the 4097th name made causes a fold, with 80000 the 10001st. Names
    // removed do not count towards it.
    if (added_.size() > std::max(FoldAfter, count() / 8)) fold();
}

// Merges in one pass over both sorted lists, and uses newPlace and madePlace to carry the short
// names over to the new places. Example: with A, C and D read, C removed and B made, the new order
// is A, B, D; newPlace is 0, Gone, 2 and madePlace is 1.
void DirectoryNames::fold() {
    constexpr std::uint32_t Gone = UINT32_MAX;
    // The names made, in host-name order, then merged with those read and still there.
    std::vector<std::pair<std::string, std::string>> made(added_.begin(), added_.end());
    std::sort(made.begin(), made.end());
    std::vector<std::uint32_t> newPlace(count(), Gone);
    std::vector<std::uint32_t> order;
    std::vector<unsigned char> newTypes;
    std::vector<std::uint32_t> madePlace(made.size());
    order.reserve(count() + made.size());
    newTypes.reserve(count() + made.size());
    std::size_t old = 0, fresh = 0;
    while (old < count() || fresh < made.size()) {
        if (old < count() && removedSinceRead(hostName(old))) {
            ++old;
            // Back to the loop's own test, since that may have been the last name read; going on
            // with both lists used up would index past the arrays.
            continue;
        }
        bool takeOld = fresh == made.size() ||
                       (old < count() && hostName(old) < std::string_view(made[fresh].first));
        auto place = static_cast<std::uint32_t>(order.size());
        if (takeOld) {
            newPlace[old] = place;
            order.push_back(byHostName[old]);
            newTypes.push_back(types[old]);
            ++old;
        } else {
            madePlace[fresh] = place;
            // The size before the push is the index the new name is about to get. Names are only
            // appended to `read`, so the older indices stay good.
            order.push_back(static_cast<std::uint32_t>(read.size()));
            read.push_back(made[fresh].first);
            newTypes.push_back(DT_UNKNOWN);  // looked at when listed
            ++fresh;
        }
    }
    // Short names are carried over by place. One that is just the host name in upper case, as
    // README.TXT for readme.txt, is marked as the name's own; any other is stored.
    ShortNameList newShortNames(order.size());
    for (std::size_t place = 0; place < count(); ++place) {
        if (newPlace[place] == Gone) continue;
        std::string name = shortName(place);
        if (name == upperCase(hostName(place))) {
            newShortNames.keepOwn(newPlace[place]);
        } else {
            newShortNames.give(newPlace[place], std::move(name));
        }
    }
    for (std::size_t index = 0; index < made.size(); ++index) {
        if (made[index].second == upperCase(made[index].first)) {
            newShortNames.keepOwn(madePlace[index]);
        } else {
            newShortNames.give(madePlace[index], made[index].second);
        }
    }
    // Short-name order: those read keep theirs, the names made are merged in.
    std::vector<std::uint32_t> madeByShort(made.size());
    std::iota(madeByShort.begin(), madeByShort.end(), std::uint32_t{0});
    std::sort(madeByShort.begin(), madeByShort.end(), [&](std::uint32_t left, std::uint32_t right) {
        return made[left].second < made[right].second;
    });
    // The names read are already in short-name order, and dropping some or renumbering them does
    // not disturb it. Only the made ones needed sorting, and each goes in before the first read
    // name with a greater short name.
    std::vector<std::uint32_t> newByShort;
    newByShort.reserve(order.size());
    std::size_t next = 0;
    for (std::uint32_t place : byShortName) {
        if (newPlace[place] == Gone) continue;
        std::string name = shortName(place);
        while (next < madeByShort.size() && made[madeByShort[next]].second < name)
            newByShort.push_back(madePlace[madeByShort[next++]]);
        newByShort.push_back(newPlace[place]);
    }
    while (next < madeByShort.size()) newByShort.push_back(madePlace[madeByShort[next++]]);
    // The arrays are replaced only now, because count(), hostName() and shortName() above work on
    // the old ones.
    byHostName = std::move(order);
    types = std::move(newTypes);
    shortNames = std::move(newShortNames);
    byShortName = std::move(newByShort);
    added_.clear();
    addedByShort_.clear();
    addedByFolded_.clear();
    removed_.clear();
    // Its places are of the old order. When as many names were removed as made, the size would
    // still match and find() would go on using them.
    byFoldedName_.clear();
}

void DirectoryNames::remove(const std::string& hostName) {
    if (auto found = added_.find(hostName); found != added_.end()) {
        // `found` supplies the short name here, so its own entry is erased last.
        addedByShort_.erase(found->second);
        // Another made name alike but for case may own this entry, which then has to stay.
        if (auto folded = addedByFolded_.find(lowerCase(hostName));
            folded != addedByFolded_.end() && folded->second == hostName)
            addedByFolded_.erase(folded);
        added_.erase(found);
        return;
    }
    // A name that was read is only marked, as taking it out of the arrays would shift every later
    // place. A name not known here changes nothing.
    if (readIndex(hostName)) removed_.insert(hostName);
}

std::size_t DirectoryNames::bytes() const {
    // The folded order is counted whether or not it has been built, so a look-up that builds it
    // does not upset the figure. The patches are not counted.
    return sizeof(DirectoryNames) + read.bytes() + byHostName.capacity() * sizeof(std::uint32_t) +
           types.capacity() + shortNames.bytes() +
           2 * byShortName.capacity() * sizeof(std::uint32_t);  // with the folded order
}

// The identity is compared as well as the times, so another directory put at the same path does
// not pass for the one that was read.
bool DirectoryCache::Stamp::operator==(const Stamp& other) const {
    return identity == other.identity && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
}

std::shared_ptr<const DirectoryNames> DirectoryCache::names(const std::filesystem::path& directory,
                                                            Freshness freshness) {
    struct stat status {};
    // errno has to be read straight after the failed call, before anything else can change it.
    if (host_.status(directory, status, Follow::Links) != 0)
        throwHostFailure(errno, Service::Directory);
    return names(directory, status, freshness);
}

std::shared_ptr<const DirectoryNames> DirectoryCache::names(const std::filesystem::path& directory,
                                                            const struct stat& status,
                                                            Freshness freshness) {
    if (std::shared_ptr<const DirectoryNames> kept = keptNames(directory, status, freshness))
        return kept;
    // The directory is opened only when the kept names will not do. Its status was taken before
    // this, so a change in between leaves an older stamp, and a later comparison shows it.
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

std::shared_ptr<const DirectoryNames> DirectoryCache::keptNames(
    const std::filesystem::path& directory, const struct stat& status, Freshness freshness) {
    // An entry that no longer fits is left in place: readNames still wants its names as the
    // previous ones.
    auto found = byPath_.find(directory.native());
    if (found == byPath_.end()) return nullptr;
    Cached& cached = *found->second;
    // `settled` is fixed when the names are read and does not turn true by waiting. An exact
    // listing of a directory read just after a change therefore reads it once more, while a quick
    // look-up is content with the same times.
    if (cached.stamp != Stamp{identityOf(status), status.st_mtim, status.st_ctim} ||
        (!cached.names->settled && freshness == Freshness::Exact))
        return nullptr;
    // splice moves the list node without copying it, so the iterator in byPath_ stays good.
    recent_.splice(recent_.begin(), recent_, found->second);  // used last
    return cached.names;
}

std::shared_ptr<const DirectoryNames> DirectoryCache::readNames(
    const std::filesystem::path& directory, const struct stat& status, HostDirectory& open,
    Keeping keeping) {
    Stamp stamp{identityOf(status), status.st_mtim, status.st_ctim};
    std::shared_ptr<const DirectoryNames> previous;
    // The earlier names are taken even when their stamp is out of date, so that assign can ask
    // which names were already here, patches included.
    if (auto found = byPath_.find(directory.native()); found != byPath_.end())
        previous = found->second->names;
    auto names = std::make_shared<DirectoryNames>();
    readHostNames(open, *names);
    // A directory whose names all keep themselves needs no table of its own.
    auto table = shortNames_.find(stamp.identity);
    // Tables are found by the directory's identity, not its path, so a table still serves after
    // its directory is renamed or its names are trimmed. `fresh` stands in when there is none, and
    // goes into the map only if it has something to remember.
    ShortNameTable fresh;
    ShortNames assigned = (table != shortNames_.end() ? table->second : fresh)
                              .assign(SortedHostNames{names->read, names->byHostName},
                                      [&](std::string_view hostName) {
                                          return previous && previous->contains(hostName);
                                      });
    if (table == shortNames_.end() && !fresh.empty())
        shortNames_.emplace(stamp.identity, std::move(fresh));
    names->shortNames = std::move(assigned.shortNames);
    names->byShortName = std::move(assigned.byShortName);
    names->settled = settled(status.st_mtim) && settled(status.st_ctim);
    // Lets go of the old names before keep() drops their entry, so they can be freed there unless
    // a caller holds them.
    previous.reset();
    if (keeping == Keeping::Kept) keep(Cached{directory.native(), stamp, names});
    // While the caller holds this pointer, a change to the directory drops the kept entry instead
    // of patching it.
    return names;
}

DirectoryNames* DirectoryCache::toPatch(const std::filesystem::path& directory,
                                        const struct stat* now) {
    auto found = byPath_.find(directory.native());
    if (found == byPath_.end()) return nullptr;
    Cached& cached = *found->second;
    struct stat status {};
    if (now) status = *now;
    // A count of one means that only the cache holds the names. Anyone else was given them as
    // const and may be in the middle of a listing, so they must not change underneath. Without a
    // status there is no new stamp, and the entry goes as well.
    if (cached.names.use_count() != 1 ||
        (!now && host_.status(directory, status, Follow::Links) != 0)) {
        // `cached` lives in the list node, so its bytes are taken off before the node is erased,
        // and byPath_ comes last because it holds the iterator.
        bytes_ -= cached.bytes;
        recent_.erase(found->second);
        byPath_.erase(found);
        return nullptr;
    }
    // With the new stamp the kept names pass as current, so the caller must make its patch before
    // anyone looks. Being unsettled, they serve quick look-ups only; an exact listing reads the
    // directory again.
    cached.stamp = Stamp{identityOf(status), status.st_mtim, status.st_ctim};
    cached.names->settled = false;
    cached.names->ownChangesOnly = true;
    return cached.names.get();
}

// To be called once the host has made the change: the status asked for here becomes the new stamp,
// and one taken earlier would not match afterwards.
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
    // A name already known needs no patch, but toPatch has renewed the stamp by then, so the entry
    // stays usable.
    if (!names || names->contains(hostName)) return;
    const Cached& cached = *byPath_.at(directory.native());
    // A name coming back gets its old short name from add(), so none is given out here. For
    // another name the directory's table chooses, and is created if this is its first;
    // hasShortName tells it what is in use.
    std::string shortName =
        names->removedSinceRead(hostName)
            ? std::string()
            : shortNames_[cached.stamp.identity].giveOne(
                  hostName, [&](const std::string& name) { return names->hasShortName(name); });
    names->add(hostName, shortName);
}

void DirectoryCache::removed(const std::filesystem::path& directory, const std::string& hostName) {
    // As with added(), the host must already have removed the name. With nothing kept for the
    // directory there is nothing to do.
    if (DirectoryNames* names = toPatch(directory, nullptr)) names->remove(hostName);
}

// The entry starts out unsettled: quick look-ups use it at once, but an exact listing still reads
// the directory.
void DirectoryCache::madeEmpty(const std::filesystem::path& directory, const struct stat& status) {
    auto names = std::make_shared<DirectoryNames>();
    names->ownChangesOnly = true;
    keep(Cached{directory.native(), Stamp{identityOf(status), status.st_mtim, status.st_ctim},
                std::move(names)});
}

void DirectoryCache::keep(Cached cached) {
    // One path has one entry at most. The figure taken off is the one recorded when the entry was
    // kept, so the total balances even if patches have since changed what the names hold.
    if (auto found = byPath_.find(cached.path); found != byPath_.end()) {
        bytes_ -= found->second->bytes;
        recent_.erase(found->second);
        byPath_.erase(found);
    }
    cached.bytes = cached.names->bytes();
    bytes_ += cached.bytes;
    // Copied before the move below empties it, as the key is needed after the entry is in the
    // list.
    std::string path = cached.path;
    recent_.push_front(std::move(cached));
    byPath_.emplace(std::move(path), recent_.begin());
    // Trimming comes after the new entry is at the front and counted, so the older ones make way
    // for it.
    trim();
}

void DirectoryCache::trim() {
    // With a limit of 32 MiB and entries of 20, 10 and 8 from newest to oldest, the 8 goes and 30
    // remain. A single entry of 50 stays, as the last one is not dropped.
    while (bytes_ > mostBytes_ && recent_.size() > 1) {
        Cached& oldest = recent_.back();
        bytes_ -= oldest.bytes;
        // `oldest` refers into the list, so its path is used before pop_back destroys it. Callers
        // still holding the names keep them through their own pointers.
        byPath_.erase(oldest.path);
        recent_.pop_back();
    }
}

}  // namespace quorvex::dos
