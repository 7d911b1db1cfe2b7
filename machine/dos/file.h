#pragma once
// An open file, closed when it goes out of scope on every path. Reads and writes move whole
// blocks: a short transfer or an interrupted call of the host is retried, never reported.
// Failures are quorvex::Failure with the DOS failure number (57 read, 25 write, ...).
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::dos {

enum class SeekOrigin { Start, Current, End };

// What a file was when it was opened.
struct OpenedFacts {
    std::uint64_t size = 0;
    std::timespec modified{};
    // The host's permission bits (read, write and execute for owner, group and others); none
    // for a file of a drive that keeps no such bits.
    std::optional<std::uint16_t> permissions;
};

// What an open file is made of: a host file, or the bytes of a system-drive file.
class FileStream {
  public:
    virtual ~FileStream() = default;
    // At most `count` bytes; 0 only at the end.
    virtual std::size_t readSome(char* buffer, std::size_t count) = 0;
    virtual void writeAll(std::string_view bytes) = 0;
    virtual std::uint64_t seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::uint64_t size() = 0;
    virtual std::timespec modified() = 0;
    // Its size and time as the open found them; asked now where the open did not look.
    virtual OpenedFacts opened() { return {size(), modified(), std::nullopt}; }
    virtual void setModified(std::timespec time) = 0;
    // See File::setPermissions; a drive that keeps no such bits ignores them.
    virtual void setPermissions(std::uint16_t bits, std::optional<std::uint16_t> mask) {
        (void)bits;
        (void)mask;
    }
    virtual void sync() = 0;
    virtual void truncate(std::uint64_t length) = 0;
    // The host descriptor behind the stream, -1 when there is none.
    virtual int descriptor() const { return -1; }
    // Whether the file still has a name: false once it was deleted while open.
    virtual bool named() { return true; }
    // Copies up to `most` bytes into `destination` without passing them through the program;
    // nothing when this pair of streams has no such way (the caller copies by blocks).
    virtual std::optional<std::uint64_t> copyInto(FileStream& destination, std::uint64_t most) {
        (void)destination;
        (void)most;
        return std::nullopt;
    }
    // Makes `destination` (empty, just created) share this file's blocks, in one step; false
    // when the file system offers no such clone for this pair.
    virtual bool cloneInto(FileStream& destination) {
        (void)destination;
        return false;
    }
    // Closes; a failure of the host's close (a write that did not reach the disk) throws.
    virtual void close() = 0;
};

class File {
  public:
    File() = default;
    explicit File(std::unique_ptr<FileStream> stream);
    File(File&& other) noexcept = default;
    File& operator=(File&& other) noexcept;
    ~File();  // closes, and drops a failure of the close
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return stream_ != nullptr; }
    // The host descriptor behind the file, -1 when there is none.
    int descriptor() const { return stream_ ? stream_->descriptor() : -1; }

    // Fills the buffer unless the file ends first; the bytes read, 0 at the end.
    std::size_t read(char* buffer, std::size_t count);
    std::string read(std::size_t count);  // shorter only at the end
    void write(std::string_view bytes);   // every byte, or a failure
    std::uint64_t seek(std::int64_t offset, SeekOrigin origin = SeekOrigin::Start);
    std::uint64_t position();
    std::uint64_t size();
    std::timespec modified();
    // The size and modification time as the file was when opened (no host call where the open
    // looked at them already).
    OpenedFacts opened();
    void setModified(std::timespec time);
    void setModified(std::time_t time) { setModified(std::timespec{time, 0}); }
    // The file, made by this program, takes the permission bits `bits` (only the read, write
    // and execute bits: never set-user-ID, set-group-ID or sticky) less the process's umask,
    // as the host gives a new file its mode; `mask` stands for the umask where the caller read
    // it already (see creationMask).
    void setPermissions(std::uint16_t bits, std::optional<std::uint16_t> mask = std::nullopt);
    void sync();  // the bytes written so far are on the disk
    // Whether the file still has a name on the host: false once another program deleted it
    // while it was open (its bytes can still be read).
    bool named();
    void truncate(std::uint64_t length);
    // Copies up to `most` bytes from here to `destination` at their current positions, by the
    // host's in-kernel copy where it can; the bytes copied, 0 at the end of this file.
    std::uint64_t copyTo(File& destination, std::uint64_t most);
    // Makes the empty `destination` a copy of this whole file by sharing its blocks (a reflink),
    // where the file system offers one; false otherwise, nothing changed.
    bool cloneTo(File& destination);
    // Closes now, so a failure to close is reported; closing twice does nothing.
    void close();
    // The stream behind the file, for the drive that made it (5 when not open).
    FileStream& stream();

  private:
    std::unique_ptr<FileStream> stream_;
};

// The process's file-creation mask (umask) as it is now: read once by a command that makes
// many files, since each reading sets it twice.
std::uint16_t creationMask();

}  // namespace quorvex::dos
