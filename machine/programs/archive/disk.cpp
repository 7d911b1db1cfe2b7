#include "machine/programs/archive/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::archive {

namespace {

using dos::Service;
using dos::throwHostFailure;

// The directory part and the last name of a DOS path.
std::pair<std::string, std::string> splitLastName(std::string_view path) {
    std::size_t cut = path.find_last_of('\\');
    if (cut == std::string_view::npos) throw Failure(FailureCode::BadFileName);
    std::string directory(path.substr(0, cut));
    if (directory.size() == 2 && directory[1] == ':') directory += '\\';
    return {directory, std::string(path.substr(cut + 1))};
}

}  // namespace

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + std::string(name);
}

DiskFile::DiskFile(DiskFile&& other) noexcept
    : disk_(other.disk_), descriptor_(std::exchange(other.descriptor_, -1)) {}

DiskFile& DiskFile::operator=(DiskFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        disk_ = other.disk_;
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

DiskFile::~DiskFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t DiskFile::read(char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(descriptor_, buffer + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwHostFailure(errno, Service::Read);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t DiskFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t got =
            ::pread(descriptor_, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwHostFailure(errno, Service::Read);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void DiskFile::write(const char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t put = ::write(descriptor_, bytes + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throwHostFailure(errno, Service::Write);
        done += static_cast<std::size_t>(put);
    }
}

std::uint64_t DiskFile::seek(std::uint64_t offset) {
    off_t at = ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET);
    if (at < 0) throwHostFailure(errno, Service::Read);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t DiskFile::position() {
    off_t at = ::lseek(descriptor_, 0, SEEK_CUR);
    if (at < 0) throwHostFailure(errno, Service::Read);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t DiskFile::size() {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) throwHostFailure(errno, Service::Read);
    return static_cast<std::uint64_t>(status.st_size);
}

void DiskFile::setModified(std::time_t time) {
    const timespec times[2] = {{0, UTIME_OMIT}, {time, 0}};
    if (::futimens(descriptor_, times) != 0) throwHostFailure(errno, Service::Attributes);
}

void DiskFile::close() {
    if (descriptor_ < 0) return;
    int result = ::close(std::exchange(descriptor_, -1));
    if (result != 0 && errno != EINTR) throwHostFailure(errno, Service::Write);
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
    std::filesystem::path host;
    {
        std::lock_guard hold(lock_);
        host = dos_.hostPath(path);
    }
    return openHost(host);
}

std::filesystem::path Disk::hostDirectory(std::string_view directory) {
    std::lock_guard hold(lock_);
    return dos_.hostPath(directory);
}

DiskFile Disk::openListed(const std::filesystem::path& hostDirectory, const std::string& hostName) {
    if (hostDirectory.empty() || hostName.find('/') != std::string::npos)
        throw Failure(FailureCode::PathFileAccessError);
    return openHost(hostDirectory / hostName);
}

DiskFile Disk::openHost(const std::filesystem::path& host) {
    if (host.empty()) throw Failure(FailureCode::PathFileAccessError);
    int descriptor = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) throwHostFailure(errno, Service::Open);
    struct stat status {};
    // A FIFO or a device is never read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw Failure(FailureCode::PathFileAccessError);
    }
    ::fcntl(descriptor, F_SETFL, 0);
    return DiskFile(*this, descriptor);
}

DiskFile Disk::createNew(std::string_view path) {
    std::lock_guard hold(lock_);
    auto [directory, name] = splitLastName(path);
    std::filesystem::path host = dos_.hostPath(directory);
    if (host.empty()) throw Failure(FailureCode::PathFileAccessError);
    if (dos_.stat(path)) throw Failure(FailureCode::FileAlreadyExists);
    int descriptor = ::open((host / name).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (descriptor < 0) {
        if (errno == EEXIST) throw Failure(FailureCode::FileAlreadyExists);
        throwHostFailure(errno, Service::Open);
    }
    return DiskFile(*this, descriptor);
}

void Disk::makeDirectory(std::string_view path) {
    std::lock_guard hold(lock_);
    dos_.makeDirectory(path);
}

void Disk::remove(std::string_view path) {
    std::lock_guard hold(lock_);
    std::filesystem::path host = dos_.hostPath(path);
    if (host.empty() || ::unlink(host.c_str()) != 0) throwHostFailure(errno, Service::Delete);
}

void Disk::replace(std::string_view from, std::string_view to) {
    std::lock_guard hold(lock_);
    std::filesystem::path source = dos_.hostPath(from);
    auto [directory, name] = splitLastName(to);
    // A file already there keeps its host name, whichever of its names was given.
    std::filesystem::path target;
    try {
        target = dos_.hostPath(to);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FileNotFound) throw;
        target = dos_.hostPath(directory) / name;
    }
    if (source.empty() || ::rename(source.c_str(), target.c_str()) != 0)
        throwHostFailure(errno, Service::Rename);
}

}  // namespace quorvex::archive
