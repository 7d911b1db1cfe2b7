// The directories of a walk over a host drive, each opened through the one above it: no path
// is looked up again from the root, and a directory that is no link is never entered through
// one that appeared meanwhile.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "machine/dos/host/directory_cache.h"
#include "machine/dos/host/host_directory.h"
#include "machine/dos/host/host_drive.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host_errors.h"

namespace quorvex::dos {

namespace {

// At most this many listed directories of walks keep their descriptor, so a deep tree cannot
// use up the process's descriptors: the deeper ones let theirs go once listed, and the
// directories in them are opened by their host path.
constexpr int MostHeld = 128;
std::atomic<int> held{0};  // descriptors kept by listed directories

class HostWalkedDirectory final : public WalkedDirectory {
  public:
    HostWalkedDirectory(DirectoryCache& cache, HostLocation location, HostDirectory open)
        : cache_(cache), location_(std::move(location)), open_(std::move(open)) {
        ++held;
    }
    ~HostWalkedDirectory() override { release(); }
    HostWalkedDirectory(const HostWalkedDirectory&) = delete;
    HostWalkedDirectory& operator=(const HostWalkedDirectory&) = delete;

    std::optional<HostIdentity> identity() override { return identityOf(location_.status); }

    std::vector<DirectoryEntry> list(const ListOptions& options) override {
        if (open_.descriptor() < 0) reopen();
        std::vector<DirectoryEntry> entries =
            listHostDirectory(cache_, location_, open_,
                              location_.shortNames.empty() ? DotEntries::Without : DotEntries::With,
                              options, Keeping::PassingThrough);
        if (held > MostHeld) release();
        return entries;
    }

    std::unique_ptr<WalkedDirectory> open(const DirectoryEntry& entry) const override {
        HostLocation child;
        child.longName = entry.longName;
        child.hostPath = location_.hostPath / entry.longName;
        child.shortNames = location_.shortNames;
        child.shortNames.push_back(entry.name);
        child.link = entry.link;
        child.throughLink = location_.throughLink || location_.link;
        Follow follow = entry.link ? Follow::Links : Follow::NotLinks;
        std::optional<HostDirectory> opened =
            open_.descriptor() >= 0
                ? HostDirectory::open(cache_.host(), open_.descriptor(), entry.longName.c_str(),
                                      follow)
                : HostDirectory::open(cache_.host(), AT_FDCWD, child.hostPath.c_str(), follow);
        if (!opened) throwHostFailure(errno, Service::Directory);
        child.status = opened->status();
        return std::make_unique<HostWalkedDirectory>(cache_, std::move(child), std::move(*opened));
    }

  private:
    void release() {
        if (open_.descriptor() < 0) return;
        open_.close();
        --held;
    }
    // Listed again after its descriptor went: opened by its host path, as it was found.
    void reopen() {
        open_ = HostDirectory::opened(cache_.host(), AT_FDCWD, location_.hostPath.c_str(),
                                      location_.link ? Follow::Links : Follow::NotLinks);
        ++held;
    }

    DirectoryCache& cache_;  // names and short names, and the host calls
    HostLocation location_;  // the directory, its status from its own descriptor
    HostDirectory open_;     // closed once let go
};

}  // namespace

std::unique_ptr<WalkedDirectory> HostDrive::openDirectory(const Components& path) const {
    HostLocation location = locateDirectory(cache_, root(), path);
    HostDirectory open =
        HostDirectory::opened(host_, AT_FDCWD, location.hostPath.c_str(), Follow::Links);
    location.status = open.status();
    return std::make_unique<HostWalkedDirectory>(cache_, std::move(location), std::move(open));
}

}  // namespace quorvex::dos
