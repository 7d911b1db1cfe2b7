// An image drive's hold on its image against other programs: each service locks the image,
// shared to read and exclusive to write, before it looks at it, and the lock stays while a
// file is open on it (the FAT of a file being written is this program's alone until then) or
// a directory of it is held.
#include <algorithm>

#include "machine/dos/fat/image_drive.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

ImageDrive::Operation::Operation(const ImageDrive& drive, Access access)
    : drive_(drive), lock_(drive.lock_) {
    if (access != Access::None) {
        ImageLock before = drive_.image_.locked();
        ImageLock level = access == Access::Write ? ImageLock::Exclusive : ImageLock::Shared;
        try {
            drive_.image_.lock(level);
        } catch (...) {
            if (drive_.depth_ == 0) drive_.releaseIfIdle();
            throw;
        }
        // A shared lock made exclusive was let go on the way: the image is looked at again.
        if (before != ImageLock::None && before < level) drive_.looked_ = false;
    }
    // A held directory keeps the look of the service that first looked.
    if (drive_.depth_++ == 0 && drive_.holds_ == 0) drive_.looked_ = false;
}

ImageDrive::Operation::~Operation() {
    if (--drive_.depth_ == 0) drive_.releaseIfIdle();
}

void ImageDrive::releaseIfIdle() const {
    bool fileOpen =
        std::any_of(open_.begin(), open_.end(), [](const std::weak_ptr<OpenEntry>& open) {
            std::shared_ptr<OpenEntry> held = open.lock();
            return held && held->handles > 0;
        });
    if (fileOpen || holds_ > 0) return;
    try {
        writeDeferred();
    } catch (const Failure& failure) {
        // The disk does not hold what the volume in memory says: it is mounted again.
        lostWrite_ = failure.code();
        forgetVolume();
    }
    image_.unlock();
}

}  // namespace quorvex::dos::fat
