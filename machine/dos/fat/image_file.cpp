/*
 * Reads and writes a disk image through one host descriptor, holding back small adjoining writes
 * so they reach the host as one. A refresh opens the image and tells whether it is the same,
 * changed or missing since the last look; reads and writes fail with DiskNotReady until one has
 * opened it. Held bytes go out before a read, a direct write, a sync, a refresh or a close, so the
 * file sees writes in the order they were asked for.
 */
#include "machine/dos/fat/image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

namespace {

constexpr std::size_t MostPerCall = 1 << 30;
constexpr std::size_t MostHeldBack = 256 * 1024;

bool sameFile(const struct stat& left, const struct stat& right) {
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// The change time is compared too, since a program can set the modification time back after
// writing.
bool sameContent(const struct stat& left, const struct stat& right) {
    return left.st_size == right.st_size && left.st_mtim.tv_sec == right.st_mtim.tv_sec &&
           left.st_mtim.tv_nsec == right.st_mtim.tv_nsec &&
           left.st_ctim.tv_sec == right.st_ctim.tv_sec &&
           left.st_ctim.tv_nsec == right.st_ctim.tv_nsec;
}

}  // namespace

ImageFile::ImageFile(HostCalls& host, std::filesystem::path path)
    : host_(host), path_(std::move(path)) {}

ImageFile::~ImageFile() {
    close();
}

// Held bytes need the descriptor, so they are written before it is closed. A Failure stops here,
// which lets the destructor call this.
void ImageFile::close() {
    try {
        writeHeldBack();
    } catch (const Failure&) {
        // Data of a file no entry names yet: nothing names what is lost.
    }
    if (descriptor_ >= 0) host_.close(descriptor_);
    descriptor_ = -1;
    held_ = ImageLock::None;
}

bool ImageFile::present() {
    struct stat now {};
    return host_.status(path_, now, Follow::Links) == 0 && S_ISREG(now.st_mode);
}

ImageState ImageFile::refresh() {
    // Written under this program's lock, before it looks again.
    writeHeldBack();
    struct stat now {};
    if (host_.status(path_, now, Follow::Links) != 0 || !S_ISREG(now.st_mode)) {
        close();
        return ImageState::Missing;
    }
    // Another file put under the same path has a different device or inode number, and is opened
    // afresh below. For the same file, this object's own writes move its size and times, so after
    // one a difference is not taken as a change.
    if (descriptor_ >= 0 && sameFile(now, status_)) {
        bool same = wroteSinceLook_ || sameContent(now, status_);
        wroteSinceLook_ = false;
        status_ = now;
        return same ? ImageState::Same : ImageState::Changed;
    }
    close();
    // Reading alone is tried only when writing is refused; writable_ keeps the result of the first
    // try.
    int descriptor = host_.open(path_, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    writable_ = descriptor >= 0;
    if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        descriptor = host_.open(path_, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT) return ImageState::Missing;
        throwHostFailure(errno, Service::Device);
    }
    descriptor_ = descriptor;
    lockOpened();
    // What was opened, not what the path named a moment before.
    if (host_.statusOf(descriptor_, now) != 0 || !S_ISREG(now.st_mode)) {
        int error = errno;
        close();
        if (error == 0) return ImageState::Missing;
        throwHostFailure(error, Service::Device);
    }
    status_ = now;
    wroteSinceLook_ = false;
    return ImageState::Changed;
}

// A read may come back short, so it goes on until count or the end of the file. With 100 bytes
// left and 512 asked for, Refuse throws; otherwise the last 412 are zeroed.
void ImageFile::read(std::uint64_t offset, char* buffer, std::size_t count, PastEnd pastEnd) {
    if (descriptor_ < 0) throw Failure(FailureCode::DiskNotReady);
    writeHeldBack();
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = host_.readAt(descriptor_, buffer + done, std::min(count - done, MostPerCall),
                                   static_cast<off_t>(offset + done));
        if (got < 0) throwHostFailure(errno, Service::Read);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done < count && pastEnd == PastEnd::Refuse) throw Failure(FailureCode::DiskMediaError);
    std::memset(buffer + done, 0, count - done);
}

void ImageFile::write(std::uint64_t offset, std::string_view bytes) {
    if (descriptor_ < 0) throw Failure(FailureCode::DiskNotReady);
    if (!writable_) throw Failure(FailureCode::PermissionDenied);
    writeHeldBack();
    writeNow(offset, bytes);
}

void ImageFile::writeSoon(std::uint64_t offset, std::string_view bytes) {
    if (descriptor_ < 0) throw Failure(FailureCode::DiskNotReady);
    if (!writable_) throw Failure(FailureCode::PermissionDenied);
    // Only one unbroken run is held. With 200 KiB held from offset 0, 100 KiB more at 204800
    // adjoins but would make 300 KiB, so the 200 go out first and a new run starts at 204800.
    if (!soon_.empty() &&
        (offset != soonAt_ + soon_.size() || soon_.size() + bytes.size() > MostHeldBack))
        writeHeldBack();
    if (bytes.size() > MostHeldBack) {
        writeNow(offset, bytes);
        return;
    }
    if (soon_.empty()) soonAt_ = offset;
    soon_.append(bytes);
    // Set though nothing has reached the file yet: sync returns early without wroteSinceSync_, and
    // would leave these bytes held.
    wroteSinceLook_ = true;
    wroteSinceSync_ = true;
    wroteUnderLock_ = true;
}

void ImageFile::writeHeldBack() {
    if (soon_.empty()) return;
    // Emptied before the write, so bytes whose write fails are not tried again by a later call.
    std::string bytes = std::move(soon_);
    soon_.clear();
    writeNow(soonAt_, bytes);
}

void ImageFile::writeNow(std::uint64_t offset, std::string_view bytes) {
    // Set before the first byte goes, since a write that fails halfway has still changed the file.
    wroteSinceLook_ = true;
    wroteSinceSync_ = true;
    wroteUnderLock_ = true;
    while (!bytes.empty()) {
        ssize_t written =
            host_.writeAt(descriptor_, bytes.data(), std::min(bytes.size(), MostPerCall),
                          static_cast<off_t>(offset));
        if (written < 0) throwHostFailure(errno, Service::Write);
        if (written == 0) throw Failure(FailureCode::DeviceFault);
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

void ImageFile::sync() {
    if (!wroteSinceSync_ || descriptor_ < 0) return;
    writeHeldBack();
    // The image's bytes are what a disk holds; its host times need not wait for the disk.
    if (host_.syncData(descriptor_) != 0) throwHostFailure(errno, Service::Write);
    // Reached only on success; after a failed sync the next call tries again.
    wroteSinceSync_ = false;
    // The times these writes gave the image, so the next look sees another program's change.
    struct stat now {};
    if (host_.statusOf(descriptor_, now) == 0) {
        status_ = now;
        wroteSinceLook_ = false;
    }
}

void ImageFile::resize(std::uint64_t bytes) {
    writeHeldBack();
    // A missing image is created empty, then opened by a second refresh, so descriptor and status
    // are set in one place. O_EXCL makes this fail if another program created the file in between.
    if (refresh() == ImageState::Missing) {
        int descriptor =
            host_.open(path_, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor < 0) throwHostFailure(errno, Service::Open);
        host_.close(descriptor);
        if (refresh() == ImageState::Missing) throw Failure(FailureCode::DiskNotReady);
    }
    if (!writable_) throw Failure(FailureCode::PermissionDenied);
    if (host_.truncate(descriptor_, static_cast<off_t>(bytes)) != 0)
        throwHostFailure(errno, Service::Write);
    wroteSinceLook_ = true;
    wroteSinceSync_ = true;
    wroteUnderLock_ = true;
}

}  // namespace quorvex::dos::fat
