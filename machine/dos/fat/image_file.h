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
    // What was written since the last sync reaches the disk.
    void sync() override;
    // Makes a missing image, or cuts or grows an existing one, to `bytes` long (FORMAT).
    void resize(std::uint64_t bytes) override;

  private:
    void close();

    HostCalls& host_;
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool writable_ = false;
    struct stat status_ {};        // as last seen, after this program's own writes
    bool wroteSinceLook_ = false;  // the status changed by this program's writes
    bool wroteSinceSync_ = false;
};

}  // namespace quorvex::dos::fat
