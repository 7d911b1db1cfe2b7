// Pending files in a host directory: an unnamed file (O_TMPFILE) that gets a name only for the
// instant of the rename over the file it replaces; where the file system has no unnamed files,
// a temporary whose name marks the process that writes it (host_temporaries.h). A temporary a
// killed process left is removed by the next pending file made in its directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/host/directory_cache.h"
#include "machine/dos/host/drive_bounds.h"
#include "machine/dos/host/host_drive.h"
#include "machine/dos/host/host_file_stream.h"
#include "machine/dos/host/host_files.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host/host_temporaries.h"
#include "machine/dos/host/kept_attributes.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/new_name.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

constexpr int NameTries = 1000;

// What the open says when the file system (or the kernel) has no files without a name.
bool noUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

unsigned nextNumber() {
    static std::atomic<unsigned> counter = 0;
    return counter++;
}

class HostPendingFile final : public PendingFile {
  public:
    HostPendingFile(HostCalls& host, DirectoryCache& cache, PendingPlace place)
        : host_(host),
          cache_(cache),
          ownDirectory_(place.held ? HostLocation{} : std::move(place.directory)),
          ownOpen_(std::move(place.open)),
          directory_{place.held ? *place.held : ownDirectory_, place.descriptor},
          name_(std::move(place.name)),
          existing_(place.existing),
          replacing_(place.replacing),
          old_(place.old),
          tellsCache_(place.making == Making::Now) {
        try {
            sweepLeftTemporaries(host_, cache_, directory_.location, directory_.descriptor);
        } catch (const Failure&) {
            // Left for a later write; this one goes on.
        }
        if (place.making == Making::Now) make();
    }

    ~HostPendingFile() override {
        file_ = File();  // closed first
        if (!temporary_.empty()) removeTemporary();
    }

    File& file() override {
        if (!made_) make();
        return file_;
    }

    void commit() override {
        if (!made_) make();
        if (!file_.isOpen()) throw Failure(IllegalFunctionCall);
        // A rewritten file's old bytes go only once the new ones are safe.
        if (old_) file_.sync();
        // A rename over a file makes some file systems (ext4) write the new bytes out inside
        // the rename, seconds for a big file, where a kill would leave the temporary's name:
        // that writing starts before it is named.
        else if (replacing_)
            host_.startWriteBack(file_.descriptor());
        if (temporary_.empty()) {
            if (existing_ == ExistingFile::Refuse) return linkAndClose();
            // A name for the instant of the rename.
            temporary_ = linkTemporary();
        }
        if (old_ && old_->keptBits) keepAttributes(*old_->keptBits);
        try {
            file_.close();
        } catch (const Failure&) {
            removeTemporary();
            throw;
        }
        renameTemporary();
    }

    bool commitAway() override {
        if (tellsCache_) return false;
        away_ = true;
        commit();
        return true;
    }

    void tell(bool more) override {
        if (!untold_) return;
        untold_ = false;
        away_ = false;
        named(name_, more);
    }

  private:
    // The host file; after a failure, the next use tries again.
    void make() {
        int descriptor = host_.openAt(directory_.descriptor, directory_.at(".").c_str(),
                                      O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (!noUnnamedFiles(errno)) throwHostFailure(errno, Service::Open);
            descriptor = openTemporary();
        }
        try {
            file_ = File(hostFileStream(host_, descriptor));
            if (old_) takeOldFilesOwnership(descriptor);
        } catch (...) {
            // No destructor runs for a pending file not made.
            if (!file_.isOpen()) host_.close(descriptor);
            file_ = File();
            if (!temporary_.empty()) removeTemporary();
            throw;
        }
        made_ = true;
    }

    // A named file for a host without unnamed ones; its name marks this process.
    int openTemporary() {
        for (int attempt = 0; attempt < NameTries; ++attempt) {
            std::string name = temporaryName(nextNumber());
            int descriptor = host_.openAt(directory_.descriptor, directory_.at(name).c_str(),
                                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (descriptor >= 0) {
                temporary_ = name;
                if (tellsCache_) cache_.added(directory_.location.hostPath, name);
                return descriptor;
            }
            if (errno != EEXIST) throwHostFailure(errno, Service::Open);
        }
        throw Failure(FileAlreadyExists);
    }

    void takeOldFilesOwnership(int descriptor) {
        // The mask must not narrow the old permissions; a file system without them takes the
        // file as it is.
        if (host_.changeModeOf(descriptor, old_->status.st_mode & 07777) != 0 &&
            !cannotHoldPermissions(errno))
            throwHostFailure(errno, Service::Write);
        // An ordinary user may not give a file away; the file is then the user's own.
        host_.changeOwnerOf(descriptor, old_->status.st_uid, old_->status.st_gid);
    }

    // The unnamed file takes a free name; the name goes again if the close fails.
    void linkAndClose() {
        std::string target = directory_.at(name_);
        if (host_.linkAt(file_.descriptor(), directory_.descriptor, target.c_str()) != 0) {
            if (errno == EEXIST) throw Failure(FileAlreadyExists);
            throwHostFailure(errno, Service::Write);
        }
        try {
            file_.close();
        } catch (const Failure&) {
            // The bytes may not have reached the disk.
            host_.unlinkAt(directory_.descriptor, target.c_str());
            throw;
        }
        named(name_);
    }

    std::string linkTemporary() {
        for (int attempt = 0; attempt < NameTries; ++attempt) {
            std::string name = temporaryName(nextNumber());
            if (host_.linkAt(file_.descriptor(), directory_.descriptor,
                             directory_.at(name).c_str()) == 0)
                return name;
            if (errno != EEXIST) throwHostFailure(errno, Service::Write);
        }
        throw Failure(FileAlreadyExists);
    }

    // The old file's hidden, system and archive bits, archive set: it was written. Best
    // effort: the bytes matter more than the bits.
    void keepAttributes(std::uint32_t bits) {
        try {
            writeKeptAttributes(host_, directory_.location.hostPath / temporary_,
                                bits | dos_bits::Archive);
        } catch (const Failure&) {
            // The new content stands without them.
        }
    }

    void renameTemporary() {
        std::string from = directory_.at(temporary_), to = directory_.at(name_);
        bool refuse = existing_ == ExistingFile::Refuse;
        int result = host_.renameAt(directory_.descriptor, from.c_str(), directory_.descriptor,
                                    to.c_str(), refuse ? RENAME_NOREPLACE : 0);
        // A file system without the flag: the name was free a moment ago.
        if (result != 0 && refuse && (errno == EINVAL || errno == ENOSYS))
            result = host_.renameAt(directory_.descriptor, from.c_str(), directory_.descriptor,
                                    to.c_str(), 0);
        if (result != 0) {
            int error = errno;
            removeTemporary();
            if (error == EEXIST) throw Failure(FileAlreadyExists);
            throwHostFailure(error, Service::Write);
        }
        if (tellsCache_) cache_.removed(directory_.location.hostPath, temporary_);
        temporary_.clear();
        named(name_);
    }

    // The directory's names, patched, stay fresh for the files that follow. With `more` to
    // follow, the status last asked stands until the last of them asks again.
    void named(const std::string& name, bool more = false) {
        if (away_) {
            untold_ = true;  // told by tell(), on the directory's thread
            return;
        }
        const std::filesystem::path& hostPath = directory_.location.hostPath;
        if (more && directory_.descriptor != AT_FDCWD) {
            cache_.added(hostPath, name, directory_.location.status);
            return;
        }
        struct stat now {};
        if (directory_.descriptor != AT_FDCWD && host_.statusOf(directory_.descriptor, now) == 0) {
            directory_.location.status = now;
            cache_.added(hostPath, name, now);
        } else {
            cache_.added(hostPath, name);
        }
    }

    void removeTemporary() {
        if (host_.unlinkAt(directory_.descriptor, directory_.at(temporary_).c_str()) == 0 &&
            tellsCache_)
            cache_.removed(directory_.location.hostPath, temporary_);
        temporary_.clear();
    }

    HostCalls& host_;
    DirectoryCache& cache_;
    HostLocation ownDirectory_;               // the directory, when no held directory keeps it
    std::shared_ptr<HostDirectory> ownOpen_;  // its descriptor, when opened for this file alone
    ReachedDirectory directory_;
    std::string name_;  // the host name it takes
    ExistingFile existing_;
    bool replacing_;
    std::optional<RewrittenFile> old_;
    // Made on a worker's thread: its temporary, made and gone within the one pending file, is
    // never told to the cache, which that thread must not touch.
    bool tellsCache_;
    bool away_ = false;    // committed by commitAway
    bool untold_ = false;  // named there, the cache not yet told
    bool made_ = false;
    File file_;
    std::string temporary_;  // the name it has now, if any
};

}  // namespace

std::unique_ptr<PendingFile> openPendingIn(HostCalls& host, DirectoryCache& cache,
                                           PendingPlace place) {
    return std::make_unique<HostPendingFile>(host, cache, std::move(place));
}

std::unique_ptr<PendingFile> openPendingFor(HostCalls& host, DirectoryCache& cache,
                                            const std::filesystem::path& driveRoot,
                                            const ReachedDirectory& directory, HostLocation* held,
                                            std::string_view typed, ExistingFile existing,
                                            const std::function<void()>& requireInside,
                                            Making making, std::shared_ptr<HostDirectory> open) {
    std::optional<HostLocation> old =
        locateIn(cache, directory.location, typed, directory.descriptor);
    PendingPlace place;
    place.held = held;
    if (!held) place.directory = directory.location;
    place.descriptor = directory.descriptor;
    place.open = std::move(open);
    place.existing = existing;
    place.making = making;
    if (!old) {
        place.name = hostNameOf(typed);
        if (!isValidNewName(place.name)) throw Failure(BadFileName);
        requireInside();
        return openPendingIn(host, cache, std::move(place));
    }
    switch (existing) {
        case ExistingFile::Refuse:
            throw Failure(FileAlreadyExists);
        case ExistingFile::Replace:
            // A file replaced keeps its host name; never a directory, FIFO or device.
            if (!S_ISREG(old->status.st_mode)) throw Failure(FileAlreadyExists);
            requireInside();
            place.name = old->longName;
            place.replacing = true;
            return openPendingIn(host, cache, std::move(place));
        case ExistingFile::Rewrite:
            break;
    }
    if (!S_ISREG(old->status.st_mode) || isReadOnly(old->status))
        throw Failure(PathFileAccessError);
    // The directory the new bytes are named in is the one held open, wherever its path leads
    // by now: a link swapped out again since it was opened must not pass the check.
    requireInside();
    requireInsideDrive(host, driveRoot, *old);
    std::filesystem::path target = old->hostPath;
    if (old->link) {
        // The file the link finally names, so the link itself stays.
        target = host.resolvePath(old->hostPath);
        if (target.empty()) throwHostFailure(errno, Service::Open);
        place.held = nullptr;
        place.directory = HostLocation{};
        place.directory.hostPath = target.parent_path();
        place.directory.throughLink = true;
        place.open =
            std::make_shared<HostDirectory>(openFoundDirectory(host, driveRoot, place.directory));
        requireOpenDirectoryInsideDrive(host, driveRoot, place.directory, place.open->descriptor());
        place.descriptor = place.open->descriptor();
        place.directory.status = place.open->status();
    }
    place.name = target.filename().string();
    place.old = RewrittenFile{old->status, readKeptAttributes(host, target)};
    return openPendingIn(host, cache, std::move(place));
}

std::unique_ptr<PendingFile> HostDrive::openPendingFile(const Components& path,
                                                        ExistingFile existing) {
    HostLocation top = root();
    if (path.empty()) throw Failure(PathFileAccessError);  // the root
    Components directoryPath(path.begin(), path.end() - 1);
    HostLocation directory = locateDirectory(cache_, top, directoryPath);
    // Held open while the file is written: a link swapped in on the way meanwhile leads
    // nowhere.
    auto open = std::make_shared<HostDirectory>(openFoundDirectory(host_, hostPath_, directory));
    directory.status = open->status();
    std::unique_ptr<PendingFile> pending = openPendingFor(
        host_, cache_, hostPath_, ReachedDirectory{directory, open->descriptor()}, nullptr,
        path.back(), existing,
        [&] { requireOpenDirectoryInsideDrive(host_, hostPath_, directory, open->descriptor()); },
        Making::Now, open);
    return pending;
}

}  // namespace quorvex::dos
