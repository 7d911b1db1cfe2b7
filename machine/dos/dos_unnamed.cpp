// New files made without a name (O_TMPFILE) and named once they are whole: one change of the
// directory, and nothing half written ever shows in it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "machine/dos/directory_cache.h"
#include "machine/dos/drive.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_file.h"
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

std::optional<File> HostDrive::openUnnamed(const Components& directoryPath) {
    HostLocation directory = locateDirectory(cache_, root(), directoryPath);
    requireInside(directory);
    int descriptor = host_.open(directory.hostPath, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (noUnnamedFiles(errno)) return std::nullopt;
        throwHostFailure(errno, Service::Open);
    }
    return File(hostFileStream(host_, descriptor));
}

void HostDrive::nameAndClose(File& file, const Components& path) {
    if (path.empty()) throw Failure(FailureCode::PathFileAccessError);  // the root
    Components directoryPath(path.begin(), path.end() - 1);
    const std::string& name = path.back();
    HostLocation directory = locateDirectory(cache_, root(), directoryPath);
    if (!isValidNewName(name)) throw Failure(FailureCode::BadFileName);
    if (locateIn(cache_, directory, name)) throw Failure(FailureCode::FileAlreadyExists);
    requireInside(directory);
    std::filesystem::path target = directory.hostPath / name;
    if (host_.link(file.descriptor(), target) != 0) {
        if (errno == EEXIST) throw Failure(FailureCode::FileAlreadyExists);
        throwHostFailure(errno, Service::Open);
    }
    cache_.added(directory.hostPath, name);
    try {
        file.close();
    } catch (const Failure&) {
        // The bytes may not have reached the disk: the name goes again.
        if (host_.unlink(target) == 0) cache_.removed(directory.hostPath, name);
        throw;
    }
}

}  // namespace quorvex::dos
