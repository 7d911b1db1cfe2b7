#pragma once
// A host directory held open: its names read through its own descriptor, and the entries in
// it looked at relative to it, so nothing is looked up again from the root. Every host call
// goes through the given host calls; the directory is closed when the object goes.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/dos/host_calls.h"
#include "machine/dos/name_list.h"

namespace quorvex::dos {

// A directory's names as the host reads them, in its order.
struct HostNames {
    NameList names;                    // every name but "." and ".."
    std::vector<unsigned char> types;  // of each name: DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN...
};

class HostDirectory {
  public:
    // The directory `name` in the open directory `parent` (AT_FDCWD: `name` is a path),
    // through a symbolic link only when `follow` says so; nothing when the host refuses (errno
    // says why).
    static std::optional<HostDirectory> open(HostCalls& host, int parent, const char* name,
                                             Follow follow);
    // The same, the refusal thrown as a directory failure (75 refused, 76 not there...).
    static HostDirectory opened(HostCalls& host, int parent, const char* name, Follow follow);

    // A directory descriptor opened elsewhere, closed when the object goes.
    static HostDirectory adopted(HostCalls& host, int descriptor) {
        return HostDirectory(host, descriptor);
    }

    HostDirectory(HostDirectory&& other) noexcept;
    HostDirectory& operator=(HostDirectory&& other) noexcept;
    HostDirectory(const HostDirectory&) = delete;
    HostDirectory& operator=(const HostDirectory&) = delete;
    ~HostDirectory();

    int descriptor() const { return descriptor_; }
    // Its status, asked of the host the first time; throws the directory failures.
    const struct stat& status();
    // Its names, added to `read`; false when a read fails (errno says why).
    bool readNames(HostNames& read);
    // The same, a failure thrown as a directory failure.
    void readAllNames(HostNames& read);
    void close();  // at once, before the object goes

  private:
    HostDirectory(HostCalls& host, int descriptor) : host_(&host), descriptor_(descriptor) {}

    HostCalls* host_;                    // what reads and closes it
    int descriptor_ = -1;                // -1 once closed
    std::optional<struct stat> status_;  // once asked
    bool read_ = false;                  // its names were read once: the next read starts over
};

// Any descriptor, closed when the object goes; the host path that reaches what it holds.
class OwnedDescriptor {
  public:
    OwnedDescriptor(HostCalls& host, int descriptor) : host_(&host), descriptor_(descriptor) {}
    OwnedDescriptor(OwnedDescriptor&& other) noexcept
        : host_(other.host_), descriptor_(std::exchange(other.descriptor_, -1)) {}
    OwnedDescriptor& operator=(OwnedDescriptor&&) = delete;
    ~OwnedDescriptor() {
        if (descriptor_ >= 0) host_->close(descriptor_);
    }
    int descriptor() const { return descriptor_; }
    // Looked up, this path is the file the descriptor holds, wherever its name is now.
    std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

  private:
    HostCalls* host_;
    int descriptor_;
};

}  // namespace quorvex::dos
