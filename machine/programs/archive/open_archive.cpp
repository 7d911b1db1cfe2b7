/*
 * Opens a zip archive for reading through libzip, on a source made over the Disk layer, and hands
 * it back in an owner that discards it. When the opening fails, libzip's error becomes a short
 * reason for the user; if the error blames the archive's records, the file is read a second time
 * to say what is wrong with them. A separate call settles the process's time zone.
 */
#include "machine/programs/archive/open_archive.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "machine/failure.h"
#include "machine/programs/archive/archive_damage.h"
#include "machine/programs/archive/archive_names.h"
#include "machine/programs/archive/archive_source.h"

namespace quorvex::archive {

namespace {

// libzip's errors for an archive whose own records it found wrong.
bool refusesRecords(int code) {
    return code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_NOENT ||
           code == ZIP_ER_EXISTS;
}

// What the records show is wrong; empty when they show nothing or cannot be read.
std::string damageOf(Disk& disk, const std::string& path) {
    // A Failure during this second reading is swallowed, so the caller falls back on libzip's own
    // error.
    try {
        std::optional<dos::DirectoryEntry> entry = disk.stat(path);
        if (!entry) return "";
        DiskFile file = disk.openRead(path);
        return describeDamage([&](std::uint64_t offset, char* buffer,
                                  std::size_t count) { return file.readAt(offset, buffer, count); },
                              entry->size);
    } catch (const Failure&) {
        return "";
    }
}

}  // namespace

void fixTimeZone() {
    // A TZ already in the environment is kept.
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

OpenZip openForReading(Disk& disk, const std::string& path, std::string& reason,
                       Consistency consistency) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* zip = nullptr;
    if (zip_source_t* source = createArchiveSource(disk, path, error)) {
        int flags = ZIP_RDONLY | (consistency == Consistency::Check ? ZIP_CHECKCONS : 0);
        zip = zip_open_from_source(source, flags, &error);
        // libzip takes over the source only when the opening succeeds; after a failure it is still
        // ours to free.
        if (!zip) zip_source_free(source);
    }
    if (!zip) {
        int code = zip_error_code_zip(&error);
        if (refusesRecords(code)) reason = damageOf(disk, path);
        // `reason` must come in empty: text already in it would stand in place of the one chosen
        // here.
        if (reason.empty())
            reason = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? "is not a zip file"
                     : code == ZIP_ER_READ && zip_error_code_system(&error) == ENOENT
                         ? "not found"
                         : zipErrorText(error);
    }
    zip_error_fini(&error);
    return OpenZip(zip);
}

}  // namespace quorvex::archive
