#pragma once
// A drive's disk by its bytes, as DOS's absolute disk reads and writes reach its sectors: what
// FORMAT and CHKDSK work with. A drive whose disk is an image file has one; a host directory
// and the system drive have none.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex::dos {

class DiskSectors {
  public:
    virtual ~DiskSectors() = default;

    // Whether a disk is in the drive.
    virtual bool present() = 0;
    // Its length in bytes (71 without a disk).
    virtual std::uint64_t size() = 0;
    // What lies past the end of the disk's file, where images often leave off an empty tail.
    enum class PastEnd {
        Zeros,   // the empty tail of a FAT or a root directory
        Refuse,  // a file's or directory's clusters: data that is missing (72)
    };
    virtual void read(std::uint64_t offset, char* buffer, std::size_t count, PastEnd pastEnd) = 0;
    std::string read(std::uint64_t offset, std::size_t count, PastEnd pastEnd = PastEnd::Zeros) {
        std::string bytes(count, '\0');
        read(offset, bytes.data(), count, pastEnd);
        return bytes;
    }
    virtual bool writable() = 0;
    // 70 when the disk may only be read.
    virtual void write(std::uint64_t offset, std::string_view bytes) = 0;
    // The same for a file's data, which the disk may hold back a while to join it with the
    // data written next: it reaches the disk before any other write, read or sync that follows,
    // and a failure to write it is that one's.
    virtual void writeSoon(std::uint64_t offset, std::string_view bytes) { write(offset, bytes); }
    // What was written reaches the disk.
    virtual void sync() = 0;
    // A disk of exactly `bytes` (FORMAT): made when there is none, else cut or grown to it.
    virtual void resize(std::uint64_t bytes) = 0;
};

}  // namespace quorvex::dos
