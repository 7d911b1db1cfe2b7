// New files made without a name (O_TMPFILE) and named once they are whole: one change of the
// directory, and nothing half written ever shows in it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "machine/dos/directory_cache.h"
#include "machine/dos/drive.h"
#include "machine/dos/drive_bounds.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_file.h"
#include "machine/dos/host_files.h"
#include "machine/dos/host_location.h"
#include "machine/dos/new_name.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

// What open says when the file system (or the kernel) has no files without a name.
bool noUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

std::optional<File> openUnnamedIn(HostCalls& host, const ReachedDirectory& directory) {
    int descriptor = host.openAt(directory.descriptor, directory.at(".").c_str(),
                                 O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (noUnnamedFiles(errno)) return std::nullopt;
        throwHostFailure(errno, Service::Open);
    }
    return File(hostFileStream(host, descriptor));
}

void nameAndCloseIn(HostCalls& host, DirectoryCache& cache, const ReachedDirectory& directory,
                    File& file, const std::string& name,
                    const std::function<void()>& requireInside) {
    if (!isValidNewName(name)) throw Failure(FailureCode::BadFileName);
    if (locateIn(cache, directory.location, name, directory.descriptor))
        throw Failure(FailureCode::FileAlreadyExists);
    requireInside();
    std::string target = directory.at(name);
    if (host.linkAt(file.descriptor(), directory.descriptor, target.c_str()) != 0) {
        if (errno == EEXIST) throw Failure(FailureCode::FileAlreadyExists);
        throwHostFailure(errno, Service::Open);
    }
    const std::filesystem::path& hostPath = directory.location.hostPath;
    struct stat now {};
    if (directory.descriptor != AT_FDCWD && host.statusOf(directory.descriptor, now) == 0) {
        directory.location.status = now;  // so the names kept still count as fresh
        cache.added(hostPath, name, now);
    } else {
        cache.added(hostPath, name);
    }
    try {
        file.close();
    } catch (const Failure&) {
        // The bytes may not have reached the disk: the name goes again.
        if (host.unlinkAt(directory.descriptor, target.c_str()) == 0) cache.removed(hostPath, name);
        throw;
    }
}

std::optional<File> HostDrive::openUnnamed(const Components& directoryPath) {
    HostLocation directory = locateDirectory(cache_, root(), directoryPath);
    requireInside(directory);
    return openUnnamedIn(host_, ReachedDirectory{directory});
}

void HostDrive::nameAndClose(File& file, const Components& path) {
    if (path.empty()) throw Failure(FailureCode::PathFileAccessError);  // the root
    Components directoryPath(path.begin(), path.end() - 1);
    HostLocation directory = locateDirectory(cache_, root(), directoryPath);
    nameAndCloseIn(host_, cache_, ReachedDirectory{directory}, file, path.back(),
                   [&] { requireInside(directory); });
}

}  // namespace quorvex::dos
