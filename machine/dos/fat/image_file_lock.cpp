// The image held against other programs: flock, shared while this program reads it and
// exclusive while it writes, as other programs that share disk images take it.
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "machine/dos/fat/image_file.h"
#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

namespace {

// How long a command waits for another program to give the image up.
constexpr auto LockWait = std::chrono::seconds(2);
constexpr auto LockRetry = std::chrono::milliseconds(10);

int flockOperation(ImageLock level) {
    return level == ImageLock::Exclusive ? LOCK_EX : LOCK_SH;
}

// A file system that keeps no locks (some network mounts): the image is used unlocked.
bool locksUnkept(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

}  // namespace

bool ImageFile::tryLock(ImageLock level) {
    if (held_ >= level) return true;
    if (host_.lock(descriptor_, flockOperation(level) | LOCK_NB) == 0) {
        held_ = level;
        return true;
    }
    int error = errno;
    // A shared lock changed to an exclusive one is let go while the change waits.
    held_ = ImageLock::None;
    if (error == EWOULDBLOCK) return false;
    if (locksUnkept(error)) {
        held_ = level;
        return true;
    }
    throwHostFailure(error, Service::Device);
}

void ImageFile::lockOpened() {
    if (wanted_ == ImageLock::None) return;
    auto until = std::chrono::steady_clock::now() + LockWait;
    while (!tryLock(wanted_)) {
        if (std::chrono::steady_clock::now() >= until) throw Failure(FailureCode::DriveInUse);
        std::this_thread::sleep_for(LockRetry);
    }
}

void ImageFile::lock(ImageLock level) {
    if (level <= wanted_ && (descriptor_ < 0 || held_ >= level)) return;
    ImageLock before = wanted_;
    if (level > wanted_) wanted_ = level;
    if (descriptor_ < 0) return;
    try {
        lockOpened();
    } catch (const Failure&) {
        wanted_ = before;
        // What was held before is taken back where it can be.
        if (before != ImageLock::None && !tryLock(before)) wanted_ = ImageLock::None;
        throw;
    }
}

void ImageFile::unlock() {
    if (wanted_ == ImageLock::None) return;
    wanted_ = ImageLock::None;
    if (descriptor_ < 0) return;
    try {
        sync();
        if (wroteUnderLock_) markWritten();
    } catch (const Failure&) {
        // Not known to be on the disk: the next look reads the image again.
        status_ = {};
    }
    wroteUnderLock_ = false;
    if (held_ != ImageLock::None) host_.lock(descriptor_, LOCK_UN);
    held_ = ImageLock::None;
}

void ImageFile::markWritten() {
    // A write takes the clock's time, coarse as it is, which may equal this program's last
    // write: a time just behind it tells the next one apart.
    std::timespec times[2] = {{0, UTIME_OMIT}, status_.st_mtim};
    if (times[1].tv_nsec > 0) {
        --times[1].tv_nsec;
    } else {
        --times[1].tv_sec;
        times[1].tv_nsec = 999999999;
    }
    struct stat now {};
    if (host_.setTimesOf(descriptor_, times) != 0 || host_.statusOf(descriptor_, now) != 0) {
        status_ = {};
        return;
    }
    status_ = now;
    wroteSinceLook_ = false;
}

}  // namespace quorvex::dos::fat
