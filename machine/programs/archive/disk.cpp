/*
 * Puts one mutex around the DOS layer's path lookups, directory services and naming of files, so
 * that several threads can share a Disk. Disk lends that mutex by pointer to the pending files and
 * held directories it hands out, so it must outlive them. Reads, seeks and writes on an open file
 * take no lock. The mutex is not recursive: a function holding it must not call another that locks
 * it.
 */
#include "machine/programs/archive/disk.h"

#include "machine/failure.h"

namespace quorvex::archive {

std::size_t DiskFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    file_.seek(static_cast<std::int64_t>(offset));
    return file_.read(buffer, count);
}

std::uint64_t DiskFile::seek(std::uint64_t offset) {
    return file_.seek(static_cast<std::int64_t>(offset));
}

DiskFile Disk::openListed(const std::filesystem::path& hostDirectory, const std::string& hostName) {
    return DiskFile(dos_.openListedHostFile(hostDirectory, hostName));
}

std::filesystem::path Disk::hostDirectory(std::string_view directory) {
    std::lock_guard hold(lock_);
    return dos_.hostPath(directory);
}

std::string Disk::fullPath(std::string_view path) {
    std::lock_guard hold(lock_);
    return dos_.parse(path).text();
}

// Only PathNotFound becomes an empty result; any other failure still reaches the caller.
std::optional<dos::DirectoryEntry> Disk::stat(std::string_view path) {
    std::lock_guard hold(lock_);
    try {
        return dos_.stat(path);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::PathNotFound) return std::nullopt;
        throw;
    }
}

std::vector<dos::DirectoryEntry> Disk::list(std::string_view directory) {
    std::lock_guard hold(lock_);
    std::vector<dos::DirectoryEntry> entries;
    for (dos::DirectoryEntry& entry : dos_.listDirectory(directory))
        if (entry.name != "." && entry.name != "..") entries.push_back(std::move(entry));
    return entries;
}

std::optional<dos::HostIdentity> Disk::identity(std::string_view path) {
    std::lock_guard hold(lock_);
    return dos_.hostIdentity(path);
}

// The lock covers the opening alone; reads through the returned file run without it.
DiskFile Disk::openRead(std::string_view path) {
    std::lock_guard hold(lock_);
    return DiskFile(dos_.openFile(path, dos::OpenMode::Read));
}

PendingDiskFile& PendingDiskFile::operator=(PendingDiskFile&& other) noexcept {
    if (this != &other) {
        // The old pending file goes first, while lock_ still points at the mutex it belongs to.
        drop();
        lock_ = other.lock_;
        pending_ = std::move(other.pending_);
    }
    return *this;
}

void PendingDiskFile::commit() {
    std::lock_guard hold(*lock_);
    pending_->commit();
}

void PendingDiskFile::drop() {
    // Tested before locking, since a default-constructed object has a null lock_ and a moved-from
    // one has nothing to drop.
    if (!pending_) return;
    std::lock_guard hold(*lock_);
    pending_.reset();
}

PendingDiskFile Disk::openPending(std::string_view path, dos::ExistingFile existing) {
    std::lock_guard hold(lock_);
    return PendingDiskFile(lock_, dos_.openPendingFile(path, existing));
}

DiskDirectory Disk::holdDirectory(std::string_view path) {
    std::lock_guard hold(lock_);
    return DiskDirectory(lock_, dos_.holdDirectory(path));
}

DiskDirectory::~DiskDirectory() {
    if (!held_) return;
    std::lock_guard hold(*lock_);
    // Released here rather than by the member's own destructor, which would run after the guard
    // had let go of the mutex.
    held_.reset();
}

std::optional<dos::DirectoryEntry> DiskDirectory::stat(std::string_view name) {
    std::lock_guard hold(*lock_);
    return held_->stat(name, dos::AttributeDetail::Host);
}

PendingDiskFile DiskDirectory::openPending(std::string_view name, dos::ExistingFile existing) {
    std::lock_guard hold(*lock_);
    // The new file shares this directory's mutex; constructing it takes no lock, so doing so under
    // the guard cannot deadlock.
    return PendingDiskFile(*lock_, held_->openPendingFile(name, existing));
}

void DiskDirectory::makeDirectory(std::string_view name) {
    std::lock_guard hold(*lock_);
    held_->makeDirectory(name);
}

DiskDirectory DiskDirectory::holdDirectory(std::string_view name) {
    std::lock_guard hold(*lock_);
    return DiskDirectory(*lock_, held_->holdDirectory(name));
}

void Disk::makeDirectory(std::string_view path) {
    std::lock_guard hold(lock_);
    dos_.makeDirectory(path);
}

void Disk::remove(std::string_view path) {
    std::lock_guard hold(lock_);
    dos_.deleteFiles(path);
}

}  // namespace quorvex::archive
