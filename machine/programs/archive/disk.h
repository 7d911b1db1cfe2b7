#pragma once
// The files and directories of the DOS drives as the archivers use them: DOS paths in, DOS
// failure numbers out, every byte through the DOS layer's files. The compression threads
// share it: the DOS layer's lookups hold one lock, the reads and writes of an open file don't.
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
#include "machine/dos/file.h"

namespace quorvex::archive {

// An open file; closed when it goes. Failures are quorvex::Failure.
class DiskFile {
  public:
    DiskFile() = default;
    explicit DiskFile(dos::File file) : file_(std::move(file)) {}

    bool isOpen() const { return file_.isOpen(); }
    // Fills the buffer unless the file ends first; the bytes read, 0 at the end.
    std::size_t read(char* buffer, std::size_t count) { return file_.read(buffer, count); }
    // Reads at `offset`; the file's position moves past what was read.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count);
    void write(const char* bytes, std::size_t count) {
        file_.write(std::string_view(bytes, count));
    }
    std::uint64_t seek(std::uint64_t offset);
    std::uint64_t size() { return file_.size(); }
    void setModified(std::time_t time) { file_.setModified(time); }
    // Closes now, so a write that did not reach the disk is reported.
    void close() { file_.close(); }

  private:
    dos::File file_;
};

// A file that takes its name only once it is whole (see dos::PendingFile): dropped without
// commit, nothing of it is left. Its naming and dropping hold the Disk's lock.
class PendingDiskFile {
  public:
    PendingDiskFile() = default;
    PendingDiskFile(std::mutex& lock, std::unique_ptr<dos::PendingFile> pending)
        : lock_(&lock), pending_(std::move(pending)) {}
    PendingDiskFile(PendingDiskFile&& other) noexcept = default;
    PendingDiskFile& operator=(PendingDiskFile&& other) noexcept;
    ~PendingDiskFile() { drop(); }

    bool isOpen() const { return pending_ && pending_->file().isOpen(); }
    void write(const char* bytes, std::size_t count) {
        pending_->file().write(std::string_view(bytes, count));
    }
    std::uint64_t seek(std::uint64_t offset) {
        return pending_->file().seek(static_cast<std::int64_t>(offset));
    }
    void setModified(std::time_t time) { pending_->file().setModified(time); }
    void setPermissions(std::uint16_t bits) { pending_->file().setPermissions(bits); }
    // Closes the file and gives it its name.
    void commit();

  private:
    void drop();

    std::mutex* lock_ = nullptr;
    std::unique_ptr<dos::PendingFile> pending_;
};

// A directory of a drive held open while many files are made in it (see
// dos::HeldDirectory): found once, each file then looked at and made through it. Its services
// hold the Disk's lock.
class DiskDirectory {
  public:
    DiskDirectory(std::mutex& lock, std::unique_ptr<dos::HeldDirectory> held)
        : lock_(&lock), held_(std::move(held)) {}
    DiskDirectory(DiskDirectory&& other) noexcept = default;
    DiskDirectory& operator=(DiskDirectory&& other) noexcept = default;
    ~DiskDirectory();

    // The entry of that name in here, without the attributes only ATTRIB keeps.
    std::optional<dos::DirectoryEntry> stat(std::string_view name);
    // As Disk::openPending of the name in here; the file must not outlive the directory.
    PendingDiskFile openPending(std::string_view name, dos::ExistingFile existing);
    void makeDirectory(std::string_view name);
    // The directory of that name in here, held open through this one.
    DiskDirectory holdDirectory(std::string_view name);

  private:
    std::mutex* lock_;
    std::unique_ptr<dos::HeldDirectory> held_;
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
    // Where a listed directory is on the host, for openListed.
    std::filesystem::path hostDirectory(std::string_view directory);
    // A file by the host name a DOS listing gave, in a directory the DOS layer resolved: how
    // the deflating threads read the files they pack, many at once and without the lock
    // (resolving each path would make them take turns).
    DiskFile openListed(const std::filesystem::path& hostDirectory, const std::string& hostName);
    // The new content of `path`, as dos::Dos::openPendingFile.
    PendingDiskFile openPending(std::string_view path, dos::ExistingFile existing);
    // An existing directory, held open (76 otherwise).
    DiskDirectory holdDirectory(std::string_view path);
    void makeDirectory(std::string_view path);
    void remove(std::string_view path);

  private:
    dos::Dos& dos_;
    std::mutex lock_;
};

}  // namespace quorvex::archive
