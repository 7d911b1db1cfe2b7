#pragma once
// The files and directories of the DOS drives as the archivers use them: DOS paths in, DOS
// failure numbers out. The compression threads share it, so every call holds one lock.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/dos.h"

namespace quorvex::archive {

class Disk;

// An open file; closed when it goes. Failures are quorvex::Failure.
class DiskFile {
  public:
    DiskFile() = default;
    DiskFile(DiskFile&& other) noexcept;
    DiskFile& operator=(DiskFile&& other) noexcept;
    ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    // Fills the buffer unless the file ends first; the bytes read, 0 at the end.
    std::size_t read(char* buffer, std::size_t count);
    // Reads at `offset` without moving the file's position.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count);
    void write(const char* bytes, std::size_t count);
    std::uint64_t seek(std::uint64_t offset);
    std::uint64_t position();
    std::uint64_t size();
    void setModified(std::time_t time);
    // Closes now, so a write that did not reach the disk is reported.
    void close();

  private:
    friend class Disk;
    DiskFile(Disk& disk, int descriptor) : disk_(&disk), descriptor_(descriptor) {}
    Disk* disk_ = nullptr;
    int descriptor_ = -1;
};

class Disk {
  public:
    explicit Disk(dos::Dos& dos) : dos_(dos) {}

    // The full DOS path of a typed path, against the current drive and directory.
    std::string fullPath(std::string_view path);
    std::optional<dos::DirectoryEntry> stat(std::string_view path);
    // Every entry but "." and "..", sorted by short name.
    std::vector<dos::DirectoryEntry> list(std::string_view directory);
    // The host file behind a path, to tell two names of one file apart.
    std::optional<dos::HostIdentity> identity(std::string_view path);

    DiskFile openRead(std::string_view path);
    // Where a listed directory is on the host, looked up once so that many threads can then
    // open its files (by the host names the listing gave) without the DOS layer's lock.
    std::filesystem::path hostDirectory(std::string_view directory);
    DiskFile openListed(const std::filesystem::path& hostDirectory, const std::string& hostName);
    // A new file; 58 when the name is in use. The last name of the path becomes the host name.
    DiskFile createNew(std::string_view path);
    void makeDirectory(std::string_view path);
    void remove(std::string_view path);
    // Puts `from` in the place of `to` in one step, replacing a file there.
    void replace(std::string_view from, std::string_view to);

    std::mutex& lock() { return lock_; }

  private:
    DiskFile openHost(const std::filesystem::path& host);

    dos::Dos& dos_;
    std::mutex lock_;
};

// A DOS path and a name in it: "C:\A" + "B.TXT" is "C:\A\B.TXT", "C:\" + "B" is "C:\B".
std::string joinPath(std::string_view directory, std::string_view name);

}  // namespace quorvex::archive
