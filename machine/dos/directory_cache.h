#pragma once
// The names of host directories with their short names, kept until a directory changes.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/dos/host_identity.h"

namespace quorvex::dos {

struct DirectoryNames {
    std::vector<std::string> hostNames;                         // sorted, "." and ".." left out
    std::vector<std::string> shortNames;                        // the short name of each host name
    std::unordered_map<std::string, std::size_t> byShortName;   // short name -> index
    std::unordered_map<std::string, std::size_t> byFoldedName;  // lower-case host name -> index
    // Read long enough after the directory last changed that its time would show a change.
    bool settled = false;

    // A typed name: the exact host name, else the short name, else the host name in any case.
    std::optional<std::size_t> find(std::string_view typed) const;
};

// How sure a caller must be that no name is missing.
enum class Freshness {
    Exact,  // a listing: a directory changed too recently to trust its time is read again
    Quick,  // a lookup: the names kept are used while the directory's time is unchanged
};

class HostCalls;

class DirectoryCache {
  public:
    explicit DirectoryCache(HostCalls& host) : host_(host) {}
    HostCalls& host() const { return host_; }

    // The names of a host directory, read again whenever it has changed since. Throws the
    // directory failures (75 unreadable, 76 missing).
    std::shared_ptr<const DirectoryNames> names(const std::filesystem::path& directory,
                                                Freshness freshness);

  private:
    // What tells that a directory changed: its identity and its times to the nanosecond.
    struct Stamp {
        HostIdentity identity;     // the directory
        std::timespec modified{};  // last change of its names
        std::timespec changed{};   // last change of the directory itself
        bool operator==(const Stamp& other) const;
    };
    struct Cached {
        Stamp stamp;                                  // the directory when its names were read
        std::shared_ptr<const DirectoryNames> names;  // what was read
    };
    HostCalls& host_;                                      // how the directories are read
    std::unordered_map<std::string, Cached> directories_;  // by host path
};

}  // namespace quorvex::dos
