// Writing a whole file anew through a temporary file and a rename, so it is never half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "machine/dos/directory_cache.h"
#include "machine/dos/dos.h"
#include "machine/dos/drive.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_location.h"
#include "machine/dos/new_name.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// The temporary file: hidden, beside the target, its name unused; removed unless kept.
class TemporaryFile {
  public:
    TemporaryFile(const std::filesystem::path& target, mode_t mode) {
        std::string stem = "." + target.filename().string() + ".";
        for (int attempt = 0;; ++attempt) {
            path_ = target.parent_path() /
                    (stem + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp");
            descriptor_ =
                ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (descriptor_ >= 0) return;
            if (errno != EEXIST || attempt >= 100) throwHostFailure(errno, Service::Open);
        }
    }
    ~TemporaryFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
        if (!kept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int descriptor() const { return descriptor_; }
    const std::filesystem::path& path() const { return path_; }
    // Closes, reporting a write that did not reach the disk.
    void close() {
        int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) throwHostFailure(errno, Service::Write);
    }
    void keep() { kept_ = true; }

  private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool kept_ = false;
};

void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwHostFailure(errno, Service::Write);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A new file gets what the host gives new files: 0666 less the process's mask.
mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a symbolic link finally names, so the link itself stays.
std::filesystem::path throughLinks(const std::filesystem::path& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) throwHostFailure(errno, Service::Open);
    return resolved;
}

void syncDirectory(const std::filesystem::path& directory) {
    int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);  // the rename is durable; a failure here loses nothing already done
    ::close(descriptor);
}

}  // namespace

void Dos::replaceFile(std::string_view path, std::string_view bytes) {
    std::string_view lastName = path.substr(path.find_last_of("\\/:") + 1);
    if (hasWildcards(lastName)) throw Failure(BadFileName);
    ParsedPath parsed = parse(path);
    const Drive& owner = drive(parsed.drive);
    if (asSystemDrive(owner) || parsed.components.empty()) throw Failure(PathFileAccessError);
    std::string name = parsed.components.back();
    parsed.components.pop_back();
    HostLocation directory =
        locateDirectory(*cache_, asHostDrive(owner)->root(), parsed.components);
    std::optional<HostLocation> existing = locateIn(*cache_, directory, name);

    std::filesystem::path target;
    mode_t mode = newFileMode();
    if (existing) {
        if (!S_ISREG(existing->status.st_mode) || isReadOnly(existing->status))
            throw Failure(PathFileAccessError);
        target = existing->link ? throughLinks(existing->hostPath) : existing->hostPath;
        mode = existing->status.st_mode & 07777;
    } else {
        if (!isValidNewName(name)) throw Failure(BadFileName);
        target = directory.hostPath / name;
    }

    TemporaryFile temporary(target, mode);
    if (existing) {
        // The mask must not narrow the old permissions.
        if (::fchmod(temporary.descriptor(), mode) != 0) throwHostFailure(errno, Service::Write);
        // An ordinary user may not give a file away; the file is then the user's own.
        [[maybe_unused]] int owned =
            ::fchown(temporary.descriptor(), existing->status.st_uid, existing->status.st_gid);
    }
    writeAll(temporary.descriptor(), bytes);
    if (::fsync(temporary.descriptor()) != 0) throwHostFailure(errno, Service::Write);
    temporary.close();
    if (::rename(temporary.path().c_str(), target.c_str()) != 0)
        throwHostFailure(errno, Service::Write);
    temporary.keep();
    syncDirectory(target.parent_path());
}

}  // namespace quorvex::dos
