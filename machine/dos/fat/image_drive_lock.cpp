// An image drive's hold on its image against other programs: each service locks the image,
// shared to read and exclusive to write, before it looks at it, and the lock stays while a
// file is open on it (the FAT of a file being written is this program's alone until then).
#include <algorithm>

#include "machine/dos/fat/image_drive.h"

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
    if (drive_.depth_++ == 0) drive_.looked_ = false;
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
    if (!fileOpen) image_.unlock();
}

}  // namespace quorvex::dos::fat
