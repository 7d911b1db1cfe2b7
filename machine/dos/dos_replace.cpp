// Writing a whole file anew through a temporary file and a rename, so it is never half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

using enum FailureCode;

// The temporary file: hidden, beside the target, its name unused; removed unless kept.
class TemporaryFile {
  public:
    TemporaryFile(HostCalls& host, const std::filesystem::path& target, mode_t mode) : host_(host) {
        std::string stem = "." + target.filename().string() + ".";
        for (int attempt = 0;; ++attempt) {
            path_ = target.parent_path() /
                    (stem + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp");
            int descriptor =
                host_.open(path_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (descriptor >= 0) {
                descriptor_ = descriptor;
                file_ = File(hostFileStream(host_, descriptor));
                return;
            }
            if (errno != EEXIST || attempt >= 100) throwHostFailure(errno, Service::Open);
        }
    }
    ~TemporaryFile() {
        file_ = File();  // closed first
        if (!kept_) host_.unlink(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int descriptor() const { return descriptor_; }
    File& file() { return file_; }
    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    HostCalls& host_;
    std::filesystem::path path_;
    File file_;            // open until written and closed
    int descriptor_ = -1;  // file_'s, for the owner and mode
    bool kept_ = false;    // renamed into place: not to be removed
};

// A new file gets what the host gives new files: 0666 less the process's mask.
mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncDirectory(HostCalls& host, const std::filesystem::path& directory) {
    int descriptor = host.open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    host.sync(descriptor);  // the rename is durable; a failure here loses nothing already done
    host.close(descriptor);
}

}  // namespace

void HostDrive::replaceFile(const Components& path, std::string_view bytes) {
    HostLocation top = root();
    if (path.empty()) throw Failure(PathFileAccessError);
    Components directoryPath(path.begin(), path.end() - 1);
    const std::string& name = path.back();
    HostLocation directory = locateDirectory(cache_, top, directoryPath);
    std::optional<HostLocation> existing = locateIn(cache_, directory, name);

    std::filesystem::path target;
    mode_t mode = newFileMode();
    if (existing) {
        if (!S_ISREG(existing->status.st_mode) || isReadOnly(existing->status))
            throw Failure(PathFileAccessError);
        requireInside(*existing);
        // The file a symbolic link finally names, so the link itself stays.
        target = existing->link ? host_.resolvePath(existing->hostPath) : existing->hostPath;
        if (target.empty()) throwHostFailure(errno, Service::Open);
        mode = existing->status.st_mode & 07777;
    } else {
        if (!isValidNewName(name)) throw Failure(BadFileName);
        requireInside(directory);
        target = directory.hostPath / name;
    }

    TemporaryFile temporary(host_, target, mode);
    if (existing) {
        // The mask must not narrow the old permissions.
        if (host_.changeModeOf(temporary.descriptor(), mode) != 0)
            throwHostFailure(errno, Service::Write);
        // An ordinary user may not give a file away; the file is then the user's own.
        host_.changeOwnerOf(temporary.descriptor(), existing->status.st_uid,
                            existing->status.st_gid);
    }
    temporary.file().write(bytes);
    temporary.file().sync();
    temporary.file().close();
    if (host_.rename(temporary.path(), target, 0) != 0) throwHostFailure(errno, Service::Write);
    temporary.keep();
    syncDirectory(host_, target.parent_path());
}

}  // namespace quorvex::dos
