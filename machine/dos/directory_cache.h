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

namespace quorvex::dos {

struct DirectoryNames {
    std::vector<std::string> hostNames;                         // sorted, "." and ".." left out
    std::vector<std::string> shortNames;                        // the short name of each host name
    std::unordered_map<std::string, std::size_t> byShortName;   // short name -> index
    std::unordered_map<std::string, std::size_t> byFoldedName;  // lower-case host name -> index

    // A typed name: the exact host name, else the short name, else the host name in any case.
    std::optional<std::size_t> find(std::string_view typed) const;
};

class DirectoryCache {
  public:
    // The names of a host directory, read again whenever it has changed since. Throws the
    // directory failures (75 unreadable, 76 missing).
    std::shared_ptr<const DirectoryNames> names(const std::filesystem::path& directory);

  private:
    // What tells that a directory changed: its identity and its times to the nanosecond.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        std::timespec modified{};
        std::timespec changed{};
        bool operator==(const Stamp& other) const;
    };
    struct Cached {
        Stamp stamp;                                  // the directory when its names were read
        std::shared_ptr<const DirectoryNames> names;  // what was read
    };
    std::unordered_map<std::string, Cached> directories_;  // by host path
};

}  // namespace quorvex::dos
