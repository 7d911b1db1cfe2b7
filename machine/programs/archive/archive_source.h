#pragma once
// A zip archive on a DOS drive as libzip reads and writes it. An archive is never changed in
// place: libzip writes a new one beside it, which takes the old one's place only once it is
// complete, and is removed when anything fails.
#include <zip.h>

#include <string>

#include "machine/programs/archive/disk.h"

namespace quorvex::archive {

// A source for zip_open_from_source; null with `error` set when libzip refuses it. The source
// belongs to the archive opened on it (or must be freed with zip_source_free).
zip_source_t* createArchiveSource(Disk& disk, const std::string& path, zip_error_t& error);

}  // namespace quorvex::archive
