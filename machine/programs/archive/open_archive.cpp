#include "machine/programs/archive/open_archive.h"

#include <cerrno>

#include "machine/programs/archive/archive_names.h"
#include "machine/programs/archive/archive_source.h"

namespace quorvex::archive {

OpenZip openForReading(Disk& disk, const std::string& path, std::string& reason) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* zip = nullptr;
    if (zip_source_t* source = createArchiveSource(disk, path, error)) {
        zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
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
