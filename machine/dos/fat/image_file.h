#pragma once
// The host file that holds a disk image, read and written at byte offsets through the host
// calls. Whether it is there, and whether someone else changed it, is asked again at each
// look, so an image put in place or replaced later is seen as a diskette changed.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "machine/dos/disk_sectors.h"
#include "machine/dos/host_calls.h"

namespace quorvex::dos::fat {

enum class ImageState {
    Same,     // as this program last saw it
    Changed,  // replaced or changed by another program (or opened for the first time)
    Missing,  // no image: a drive with no disk in it
};

// How the image is held against other programs while this one reads or writes it.
enum class ImageLock { None, Shared, Exclusive };

class ImageFile final : public DiskSectors {
  public:
    ImageFile(HostCalls& host, std::filesystem::path path);
    ~ImageFile() override;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool present() override;  // the file is there (a regular file)
    // Looks at the file again, opening it when it is new; throws when it cannot be opened.
    ImageState refresh();
    bool writable() override { return writable_; }
    std::uint64_t size() override { return static_cast<std::uint64_t>(status_.st_size); }
    // Where the image file stands on the host, for identities of what it holds.
    std::uint64_t device() const { return static_cast<std::uint64_t>(status_.st_dev); }
    std::uint64_t inode() const { return static_cast<std::uint64_t>(status_.st_ino); }

    using DiskSectors::read;
    void read(std::uint64_t offset, char* buffer, std::size_t count, PastEnd pastEnd) override;
    // 70 when the image may only be read.
    void write(std::uint64_t offset, std::string_view bytes) override;
    // Held back while each write follows the last, up to a bound, then written in one.
    void writeSoon(std::uint64_t offset, std::string_view bytes) override;
    // What was written since the last sync reaches the disk.
    void sync() override;
    // Makes a missing image, or cuts or grows an existing one, to `bytes` long (FORMAT).
    void resize(std::uint64_t bytes) override;

    // Holds the image's lock (flock: shared to read, exclusive to write) at least at `level`,
    // waiting a short while for another program to give it up, then DriveInUse. Kept across
    // a reopen of the image; taken by the next look while no image is open.
    void lock(ImageLock level);
    // What was written reaches the disk and the lock goes. The image's time is set just
    // behind its last write, so another program's write, however soon, shows as a change.
    void unlock();
    ImageLock locked() const { return wanted_; }

  private:
    void close();
    void writeNow(std::uint64_t offset, std::string_view bytes);
    void writeHeldBack();  // what writeSoon held back
    // Takes `level` on the open descriptor; false when another program holds the image.
    bool tryLock(ImageLock level);
    // The lock asked for, on a descriptor just opened; throws as lock does.
    void lockOpened();
    // The image's time set just behind this program's last write (see unlock).
    void markWritten();

    HostCalls& host_;
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool writable_ = false;
    struct stat status_ {};        // as last seen, after this program's own writes
    bool wroteSinceLook_ = false;  // the status changed by this program's writes
    bool wroteSinceSync_ = false;
    ImageLock wanted_ = ImageLock::None;  // the lock this program asked for
    ImageLock held_ = ImageLock::None;    // the lock the open descriptor holds
    bool wroteUnderLock_ = false;         // written since the lock was taken
    std::string soon_;                    // held back by writeSoon, to be written at soonAt_
    std::uint64_t soonAt_ = 0;
};

}  // namespace quorvex::dos::fat
