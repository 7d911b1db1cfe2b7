// A host directory held open for many files: found once from the drive's root, then each file
// looked at, opened and named through the directory's own descriptor.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "machine/dos/host/directory_cache.h"
#include "machine/dos/host/drive_bounds.h"
#include "machine/dos/host/host_directory.h"
#include "machine/dos/host/host_drive.h"
#include "machine/dos/host/host_files.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host/host_temporaries.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/new_name.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

class HostHeldDirectory final : public HeldDirectory {
  public:
    HostHeldDirectory(HostCalls& host, DirectoryCache& cache, std::filesystem::path driveRoot,
                      HostLocation location, HostDirectory open)
        : host_(host),
          cache_(cache),
          driveRoot_(std::move(driveRoot)),
          location_(std::move(location)),
          open_(std::move(open)) {}

    std::optional<DirectoryEntry> stat(std::string_view name, AttributeDetail detail) override {
        std::optional<HostLocation> found = locateIn(cache_, location_, name, open_.descriptor());
        if (!found) return std::nullopt;
        return entryOf(*found, detail, host_);
    }

    File openListed(const DirectoryEntry& entry) override {
        // Known from the listing: a FIFO is never opened, a device never touched.
        if (entry.attributes.directory || entry.special)
            throw Failure(FailureCode::PathFileAccessError);
        return openRegularFile(host_, open_.descriptor(), entry.longName.c_str(),
                               hostFlags(OpenMode::Read));
    }

    std::unique_ptr<PendingFile> openPendingFile(std::string_view name,
                                                 ExistingFile existing) override {
        if (hasWildcards(name)) throw Failure(FailureCode::BadFileName);
        return openPendingFor(host_, cache_, driveRoot_, reached(), &location_, name, existing,
                              [&] { requireInside(); });
    }

    std::unique_ptr<PendingFile> preparePendingFile(std::string_view name,
                                                    ExistingFile existing) override {
        if (hasWildcards(name)) throw Failure(FailureCode::BadFileName);
        return openPendingFor(
            host_, cache_, driveRoot_, reached(), &location_, name, existing,
            [&] { requireInside(); }, Making::AtFirstUse);
    }

    void makeDirectory(std::string_view typed) override {
        std::string name = hostNameOf(typed);
        if (locateIn(cache_, location_, name, open_.descriptor()))
            throw Failure(FailureCode::PathFileAccessError);
        if (!isValidNewName(name) || hasWildcards(name)) throw Failure(FailureCode::PathNotFound);
        requireInside();
        std::filesystem::path made = location_.hostPath / name;
        if (host_.makeDirectoryAt(open_.descriptor(), name.c_str(), 0777) != 0)
            throwHostFailure(errno, Service::Directory);
        struct stat empty {};
        if (host_.statusAt(open_.descriptor(), name.c_str(), empty, Follow::Links) == 0)
            cache_.madeEmpty(made, empty);
        // The names kept, and this directory's own status, follow the change, so the next
        // look-up in here reads nothing again.
        struct stat now {};
        if (host_.statusOf(open_.descriptor(), now) == 0) {
            location_.status = now;
            cache_.added(location_.hostPath, name, now);
        } else {
            cache_.added(location_.hostPath, name);
        }
    }

    std::unique_ptr<HeldDirectory> holdDirectory(std::string_view name) override {
        std::optional<HostLocation> found = locateIn(cache_, location_, name, open_.descriptor());
        if (!found || !S_ISDIR(found->status.st_mode)) throw Failure(FailureCode::PathNotFound);
        HostDirectory open = openFoundDirectoryIn(host_, open_.descriptor(), *found);
        found->status = open.status();
        return std::make_unique<HostHeldDirectory>(host_, cache_, driveRoot_, std::move(*found),
                                                   std::move(open));
    }

  private:
    ReachedDirectory reached() { return ReachedDirectory{location_, open_.descriptor()}; }

    // Checked once for the directory the descriptor holds; a refusal stands for every file.
    void requireInside() {
        if (!inside_) {
            try {
                requireOpenDirectoryInsideDrive(host_, driveRoot_, location_, open_.descriptor());
                inside_ = true;
            } catch (const Failure&) {
                inside_ = false;
            }
        }
        if (!*inside_) throw Failure(FailureCode::PathFileAccessError);
    }

    HostCalls& host_;
    DirectoryCache& cache_;            // names and short names of the directories seen
    std::filesystem::path driveRoot_;  // the drive's host directory
    HostLocation location_;            // the directory, its status kept up with our changes
    HostDirectory open_;               // its descriptor
    std::optional<bool> inside_;       // whether it lies inside the drive, once asked
};

}  // namespace

std::unique_ptr<HeldDirectory> HostDrive::holdDirectory(const Components& path) {
    HostLocation location = locateDirectory(cache_, root(), path);
    HostDirectory open = openFoundDirectory(host_, hostPath_, location);
    location.status = open.status();
    if (!location.throughLink && !location.link) {
        try {
            dos::sweepLeftTemporaries(host_, cache_, location, open.descriptor());
        } catch (const Failure&) {
            // Left for a later look.
        }
    }
    return std::make_unique<HostHeldDirectory>(host_, cache_, hostPath_, std::move(location),
                                               std::move(open));
}

}  // namespace quorvex::dos
