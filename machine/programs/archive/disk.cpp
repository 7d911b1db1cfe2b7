#include "machine/programs/archive/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::archive {

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + std::string(name);
}

std::size_t DiskFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    file_.seek(static_cast<std::int64_t>(offset));
    return file_.read(buffer, count);
}

std::uint64_t DiskFile::seek(std::uint64_t offset) {
    return file_.seek(static_cast<std::int64_t>(offset));
}

ListedFile::ListedFile(const std::filesystem::path& hostDirectory, const std::string& hostName) {
    if (hostDirectory.empty() || hostName.find('/') != std::string::npos)
        throw Failure(FailureCode::PathFileAccessError);
    std::filesystem::path path = hostDirectory / hostName;
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor_ < 0) dos::throwHostFailure(errno, dos::Service::Open);
    struct stat status {};
    // A FIFO or a device swapped in since the listing is never read.
    if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor_);
        descriptor_ = -1;
        throw Failure(FailureCode::PathFileAccessError);
    }
}

ListedFile::~ListedFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t ListedFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t got =
            ::pread(descriptor_, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) dos::throwHostFailure(errno, dos::Service::Read);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::filesystem::path Disk::hostDirectory(std::string_view directory) {
    std::lock_guard hold(lock_);
    return dos_.hostPath(directory);
}

std::string Disk::fullPath(std::string_view path) {
    std::lock_guard hold(lock_);
    return dos_.parse(path).text();
}

std::optional<dos::DirectoryEntry> Disk::stat(std::string_view path) {
    std::lock_guard hold(lock_);
    try {
        return dos_.stat(path);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::PathNotFound) return std::nullopt;
        throw;
    }
}

std::vector<dos::DirectoryEntry> Disk::list(std::string_view directory) {
    std::lock_guard hold(lock_);
    std::vector<dos::DirectoryEntry> entries;
    for (dos::DirectoryEntry& entry : dos_.listDirectory(directory))
        if (entry.name != "." && entry.name != "..") entries.push_back(std::move(entry));
    return entries;
}

std::optional<dos::HostIdentity> Disk::identity(std::string_view path) {
    std::lock_guard hold(lock_);
    return dos_.hostIdentity(path);
}

DiskFile Disk::openRead(std::string_view path) {
    std::lock_guard hold(lock_);
    return DiskFile(dos_.openFile(path, dos::OpenMode::Read));
}

PendingDiskFile& PendingDiskFile::operator=(PendingDiskFile&& other) noexcept {
    if (this != &other) {
        drop();
        lock_ = other.lock_;
        pending_ = std::move(other.pending_);
    }
    return *this;
}

void PendingDiskFile::commit() {
    std::lock_guard hold(*lock_);
    pending_->commit();
}

void PendingDiskFile::drop() {
    if (!pending_) return;
    std::lock_guard hold(*lock_);
    pending_.reset();
}

PendingDiskFile Disk::openPending(std::string_view path, dos::ExistingFile existing) {
    std::lock_guard hold(lock_);
    return PendingDiskFile(lock_, dos_.openPendingFile(path, existing));
}

void Disk::makeDirectory(std::string_view path) {
    std::lock_guard hold(lock_);
    dos_.makeDirectory(path);
}

void Disk::remove(std::string_view path) {
    std::lock_guard hold(lock_);
    dos_.deleteFiles(path);
}

}  // namespace quorvex::archive
