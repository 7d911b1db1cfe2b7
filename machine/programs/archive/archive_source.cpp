#include "machine/programs/archive/archive_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "machine/failure.h"

namespace quorvex::archive {

namespace {

// Writes reach the disk in pieces this large rather than libzip's small ones.
constexpr std::size_t WriteBufferBytes = 1 << 20;
constexpr std::size_t ReadAheadBytes = 64 * 1024;

// libzip errors for DOS failures: a missing file is how libzip learns the archive is new.
int systemErrorOf(FailureCode code) {
    switch (code) {
        case FailureCode::FileNotFound:
        case FailureCode::PathNotFound:
            return ENOENT;
        case FailureCode::DeviceFault:
            return ENOSPC;
        case FailureCode::PathFileAccessError:
        case FailureCode::PermissionDenied:
            return EACCES;
        default:
            return EIO;
    }
}

struct ArchiveContext {
    Disk& disk;
    std::string path;  // the archive, a full DOS path
    DiskFile reading;
    std::uint64_t readPosition = 0;
    std::uint64_t readSize = 0;
    std::string readAhead;  // bytes of the archive from readAheadAt on
    std::uint64_t readAheadAt = 0;
    PendingDiskFile writing;  // the new archive, named only once whole
    std::string pending;      // written bytes not yet on the disk
    std::uint64_t pendingAt = 0;
    std::uint64_t writeSize = 0;  // the whole new archive so far
    zip_error_t error{};
    std::optional<zip_stat_t> known;  // the archive's size and time, once asked

    ArchiveContext(Disk& owner, std::string archivePath)
        : disk(owner), path(std::move(archivePath)) {
        zip_error_init(&error);
    }
    ~ArchiveContext() { zip_error_fini(&error); }

    zip_int64_t fail(int zipError, FailureCode code) {
        zip_error_set(&error, zipError, systemErrorOf(code));
        return -1;
    }

    void flush() {
        if (pending.empty()) return;
        writing.seek(pendingAt);
        writing.write(pending.data(), pending.size());
        pendingAt += pending.size();
        pending.clear();
    }

    // libzip reads headers a few bytes at a time: those come from a block read ahead.
    std::size_t read(char* data, std::size_t length) {
        if (readPosition < readAheadAt || readPosition + length > readAheadAt + readAhead.size()) {
            if (length >= ReadAheadBytes) {
                std::size_t got = reading.readAt(readPosition, data, length);
                readPosition += got;
                return got;
            }
            readAhead.resize(ReadAheadBytes);
            readAhead.resize(reading.readAt(readPosition, readAhead.data(), readAhead.size()));
            readAheadAt = readPosition;
        }
        std::size_t offset = static_cast<std::size_t>(readPosition - readAheadAt);
        std::size_t count = std::min(length, readAhead.size() - offset);
        std::memcpy(data, readAhead.data() + offset, count);
        readPosition += count;
        return count;
    }

    zip_int64_t stat(void* data, zip_uint64_t length) {
        auto* result = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error);
        if (!result) return -1;
        // libzip asks often while it reads; the archive does not change under it meanwhile.
        if (known) {
            *result = *known;
            return sizeof(zip_stat_t);
        }
        std::optional<dos::DirectoryEntry> entry = disk.stat(path);
        if (!entry) return fail(ZIP_ER_READ, FailureCode::FileNotFound);
        if (entry->attributes.directory) return fail(ZIP_ER_OPEN, FailureCode::PathFileAccessError);
        zip_stat_init(result);
        result->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        result->size = entry->size;
        result->mtime = entry->modified;
        known = *result;
        return sizeof(zip_stat_t);
    }

    // The new archive takes the old one's place only when whole, and stays the same file: its
    // permissions, owner and links are the old one's.
    void beginWrite() {
        writing = disk.openPending(path, dos::ExistingFile::Rewrite);
        pending.clear();
        pendingAt = 0;
        writeSize = 0;
    }

    void rollback() {
        pending.clear();
        writing = PendingDiskFile();
    }

    zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // libzip opens the archive again for every entry it reads: the file stays
                // open from the first time until the archive is replaced or let go.
                if (!reading.isOpen()) {
                    reading = disk.openRead(path);
                    readSize = reading.size();
                }
                readPosition = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(read(static_cast<char*>(data), length));
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_SEEK: {
                zip_int64_t at =
                    zip_source_seek_compute_offset(readPosition, readSize, data, length, &error);
                if (at < 0) return -1;
                readPosition = static_cast<std::uint64_t>(at);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(readPosition);
            case ZIP_SOURCE_STAT:
                return stat(data, length);
            case ZIP_SOURCE_BEGIN_WRITE:
                beginWrite();
                return 0;
            case ZIP_SOURCE_WRITE:
                if (pending.size() + length > WriteBufferBytes) flush();
                if (length >= WriteBufferBytes) {
                    writing.seek(pendingAt);
                    writing.write(static_cast<const char*>(data), length);
                    pendingAt += length;
                } else {
                    pending.append(static_cast<const char*>(data), length);
                }
                writeSize = std::max(writeSize, pendingAt + pending.size());
                return static_cast<zip_int64_t>(length);
            case ZIP_SOURCE_SEEK_WRITE: {
                flush();
                zip_int64_t at =
                    zip_source_seek_compute_offset(pendingAt, writeSize, data, length, &error);
                if (at < 0) return -1;
                pendingAt = static_cast<std::uint64_t>(at);
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(pendingAt + pending.size());
            case ZIP_SOURCE_COMMIT_WRITE:
                known.reset();
                readAhead.clear();
                flush();
                reading = DiskFile();
                writing.commit();
                writing = PendingDiskFile();
                return 0;
            case ZIP_SOURCE_ROLLBACK_WRITE:
                rollback();
                return 0;
            case ZIP_SOURCE_REMOVE:
                if (disk.stat(path)) disk.remove(path);
                return 0;
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error, data, length);
            case ZIP_SOURCE_FREE:
                delete this;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            default:
                zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

zip_int64_t callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* context = static_cast<ArchiveContext*>(userdata);
    try {
        return context->run(data, length, command);
    } catch (const Failure& failure) {
        bool writing = command >= ZIP_SOURCE_BEGIN_WRITE && command <= ZIP_SOURCE_TELL_WRITE;
        if (command == ZIP_SOURCE_COMMIT_WRITE) context->rollback();
        return context->fail(writing ? ZIP_ER_WRITE : ZIP_ER_READ, failure.code());
    } catch (const std::bad_alloc&) {
        zip_error_set(&context->error, ZIP_ER_MEMORY, 0);
        return -1;
    } catch (...) {
        // Nothing may unwind through libzip.
        zip_error_set(&context->error, ZIP_ER_INTERNAL, 0);
        return -1;
    }
}

}  // namespace

zip_source_t* createArchiveSource(Disk& disk, const std::string& path, zip_error_t& error) {
    auto* context = new ArchiveContext(disk, path);
    zip_source_t* source = zip_source_function_create(callback, context, &error);
    if (!source) delete context;
    return source;
}

}  // namespace quorvex::archive
