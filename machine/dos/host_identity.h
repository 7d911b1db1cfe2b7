#pragma once
// Which host file or directory a name leads to, links followed: the same identity is the same
// file, whatever name led there.
#include <sys/stat.h>

#include <compare>
#include <cstdint>

namespace quorvex::dos {

struct HostIdentity {
    std::uint64_t device = 0;  // the host file system
    std::uint64_t inode = 0;   // the file or directory within it
    auto operator<=>(const HostIdentity&) const = default;
};

inline HostIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace quorvex::dos
