#pragma once
// The host file that holds a disk image, read and written at byte offsets through the host
// calls. Whether it is there, and whether someone else changed it, is asked again at each
// look, so an image put in place or replaced later is seen as a diskette changed.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "machine/dos/host_calls.h"

namespace quorvex::dos::fat {

enum class ImageState {
    Same,     // as this program last saw it
    Changed,  // replaced or changed by another program (or opened for the first time)
    Missing,  // no image: a drive with no disk in it
};

class ImageFile {
  public:
    ImageFile(HostCalls& host, std::filesystem::path path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool present();  // the file is there (a regular file)
    // Looks at the file again, opening it when it is new; throws when it cannot be opened.
    ImageState refresh();
    bool writable() const { return writable_; }
    std::uint64_t size() const { return static_cast<std::uint64_t>(status_.st_size); }
    // Where the image file stands on the host, for identities of what it holds.
    std::uint64_t device() const { return static_cast<std::uint64_t>(status_.st_dev); }
    std::uint64_t inode() const { return static_cast<std::uint64_t>(status_.st_ino); }

    // What lies past the end of the file, where images often leave off an empty tail.
    enum class PastEnd {
        Zeros,   // the empty tail of a FAT or a root directory
        Refuse,  // a file's or directory's clusters: data that is missing (72)
    };
    void read(std::uint64_t offset, char* buffer, std::size_t count, PastEnd pastEnd);
    std::string read(std::uint64_t offset, std::size_t count, PastEnd pastEnd = PastEnd::Zeros);
    // 70 when the image may only be read.
    void write(std::uint64_t offset, std::string_view bytes);
    // What was written since the last sync reaches the disk.
    void sync();

    // Makes a missing image, or empties an existing one, at `bytes` long (FORMAT).
    void create(std::uint64_t bytes);

  private:
    void close();
    void seekTo(std::uint64_t offset, bool writing);

    HostCalls& host_;
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool writable_ = false;
    struct stat status_ {};        // as last seen, after this program's own writes
    bool wroteSinceLook_ = false;  // the status changed by this program's writes
    bool wroteSinceSync_ = false;
};

}  // namespace quorvex::dos::fat
