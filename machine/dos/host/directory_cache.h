#pragma once
// The names of host directories with their short names, kept until a directory changes, in a
// bounded amount of memory. The short names themselves last the whole run (short_names.h).
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "machine/dos/host_identity.h"
#include "machine/dos/name_list.h"
#include "machine/dos/short_names.h"

namespace quorvex::dos {

struct DirectoryNames {
    NameList read;                          // the host names as read, "." and ".." left out
    std::vector<std::uint32_t> byHostName;  // indices into `read`, in host-name order
    // Below, a name is known by its place in host-name order.
    std::vector<unsigned char> types;        // of each name as read (DT_DIR, DT_UNKNOWN...)
    ShortNameList shortNames;                // the short name of each
    std::vector<std::uint32_t> byShortName;  // the places in short-name order
    // Read long enough after the directory last changed that its time would show a change.
    bool settled = false;
    // Changed since it was read only by this layer's own changes, each patched in below: a
    // name not found is not there, so a look-up need not read the directory again.
    bool ownChangesOnly = false;

    std::size_t count() const { return byHostName.size(); }
    std::string_view hostName(std::size_t place) const { return read[byHostName[place]]; }
    std::string shortName(std::size_t place) const { return shortNames.at(place, hostName(place)); }
    // The places of the host names that begin with `prefix`, from the first such one.
    std::size_t firstStartingWith(std::string_view prefix) const;

    // A typed name: a short name as shown, else the exact host name, else the short name or
    // else the host name in any case. A place among the names as read (the patches left out).
    std::optional<std::size_t> find(std::string_view typed) const;
    std::optional<std::uint32_t> findShortName(std::string_view shortName) const;  // exactly
    // The same with the patches: the host name and its short name.
    struct Found {
        std::string hostName;
        std::string shortName;
    };
    std::optional<Found> lookUp(std::string_view typed) const;
    bool contains(std::string_view hostName) const;         // exactly this host name, patches too
    bool hasShortName(const std::string& shortName) const;  // patches too
    std::size_t bytes() const;                              // roughly the memory the names hold

    // The patches: names this layer made or removed since the read.
    void add(const std::string& hostName, const std::string& shortName);
    void remove(const std::string& hostName);
    bool removedSinceRead(std::string_view hostName) const {
        return !removed_.empty() && removed_.count(std::string(hostName)) > 0;
    }

  private:
    std::optional<std::size_t> readIndex(std::string_view hostName) const;
    // The patches taken into the names as read, as if the directory had been read again
    // (keeping every short name): many files made in one directory cost memory as its names
    // do, not as patches do.
    void fold();
    std::unordered_map<std::string, std::string> added_;          // host name -> short name
    std::unordered_map<std::string, std::string> addedByShort_;   // short name -> host name
    std::unordered_map<std::string, std::string> addedByFolded_;  // lower case -> host name
    std::unordered_set<std::string> removed_;                     // read, since removed
    // Indices in the order of the lower-case host names, made on the first look-up by case.
    mutable std::vector<std::uint32_t> byFoldedName_;
};

// How sure a caller must be that no name is missing.
enum class Freshness {
    Exact,  // a listing: a directory changed too recently to trust its time is read again
    Quick,  // a lookup: the names kept are used while the directory's time is unchanged
};

// Whether names read are kept for later use.
enum class Keeping {
    Kept,
    // Read for a walk, which passes each directory once: what is kept stays as it was.
    PassingThrough,
};

class HostCalls;
class HostDirectory;

class DirectoryCache {
  public:
    // Beyond `mostBytes`, the names of the directories used longest ago are let go; the
    // directory used last is always kept, however large.
    static constexpr std::size_t MostBytes = 32 * 1024 * 1024;

    explicit DirectoryCache(HostCalls& host, std::size_t mostBytes = MostBytes)
        : host_(host), mostBytes_(mostBytes) {}
    HostCalls& host() const { return host_; }

    // The names of a host directory whose status (through links) is `status`, read again
    // whenever it has changed since. Throws the directory failures (75 unreadable, 76 missing).
    std::shared_ptr<const DirectoryNames> names(const std::filesystem::path& directory,
                                                const struct stat& status, Freshness freshness);
    // The same, read through the open directory `open` (its status from it).
    std::shared_ptr<const DirectoryNames> names(const std::filesystem::path& directory,
                                                HostDirectory& open, Freshness freshness,
                                                Keeping keeping);
    // The same, with the directory's status asked of the host first.
    std::shared_ptr<const DirectoryNames> names(const std::filesystem::path& directory,
                                                Freshness freshness);
    std::size_t bytesHeld() const { return bytes_; }
    std::size_t directoriesHeld() const { return recent_.size(); }

    // This layer has just made or removed the name `hostName` in `directory` (a file made,
    // renamed or deleted): the names kept are patched rather than read again, so a copy of
    // many files into one directory does not read it once for each file.
    void added(const std::filesystem::path& directory, const std::string& hostName);
    // The same, the directory's status after the change `now` (asked of its own descriptor).
    void added(const std::filesystem::path& directory, const std::string& hostName,
               const struct stat& now);
    void removed(const std::filesystem::path& directory, const std::string& hostName);
    // This layer has just made the directory `directory`, whose status is `status`: it is
    // empty but for what this layer puts in it, so nothing need read it.
    void madeEmpty(const std::filesystem::path& directory, const struct stat& status);

  private:
    // What tells that a directory changed: its identity and its times to the nanosecond.
    struct Stamp {
        HostIdentity identity;     // the directory
        std::timespec modified{};  // last change of its names
        std::timespec changed{};   // last change of the directory itself
        bool operator==(const Stamp& other) const;
    };
    struct Cached {
        std::string path;                       // the host path it was read at
        Stamp stamp;                            // the directory when its names were read
        std::shared_ptr<DirectoryNames> names;  // what was read, and patched since
        std::size_t bytes = 0;                  // what its names held when kept
    };
    using Recent = std::list<Cached>;  // the directory used last first

    // The names kept for `directory` when they may still be used; null otherwise.
    std::shared_ptr<const DirectoryNames> keptNames(const std::filesystem::path& directory,
                                                    const struct stat& status, Freshness freshness);
    std::shared_ptr<const DirectoryNames> readNames(const std::filesystem::path& directory,
                                                    const struct stat& status, HostDirectory& open,
                                                    Keeping keeping);
    void keep(Cached cached);
    // The kept names of `directory` to patch, with its new stamp taken; null when none are
    // kept or someone still holds them (then they are dropped, to be read again).
    // `now`: the directory's status after the change, null to ask the host.
    DirectoryNames* toPatch(const std::filesystem::path& directory, const struct stat* now);
    void patchAdded(const std::filesystem::path& directory, const std::string& hostName,
                    const struct stat* now);
    void trim();

    HostCalls& host_;                                           // how directories are read
    std::size_t mostBytes_;                                     // what recent_ may hold
    Recent recent_;                                             // what is kept
    std::unordered_map<std::string, Recent::iterator> byPath_;  // into recent_
    std::size_t bytes_ = 0;                                     // held by recent_'s names
    // For the whole run, of each directory that gave a name a short name of its own.
    std::map<HostIdentity, ShortNameTable> shortNames_;
};

}  // namespace quorvex::dos
