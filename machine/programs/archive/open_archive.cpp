#include "machine/programs/archive/open_archive.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "machine/programs/archive/archive_names.h"
#include "machine/programs/archive/archive_source.h"

namespace quorvex::archive {

void fixTimeZone() {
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
        if (!zip) zip_source_free(source);
    }
    if (!zip) {
        int code = zip_error_code_zip(&error);
        reason = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? "is not a zip file"
                 : code == ZIP_ER_READ && zip_error_code_system(&error) == ENOENT
                     ? "not found"
                     : zipErrorText(error);
    }
    zip_error_fini(&error);
    return OpenZip(zip);
}

}  // namespace quorvex::archive
