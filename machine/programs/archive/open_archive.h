#pragma once
// An archive opened for reading, closed when it goes.
#include <zip.h>

#include <memory>
#include <string>

#include "machine/programs/archive/disk.h"

namespace quorvex::archive {

struct ZipClose {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using OpenZip = std::unique_ptr<zip_t, ZipClose>;

enum class Consistency {
    Check,  // every entry's local header is read and compared with the central directory
    Trust,  // an archive already checked on another opening
};

// Null with `reason` set ("not a zip file", ...) when the archive cannot be read.
OpenZip openForReading(Disk& disk, const std::string& path, std::string& reason,
                       Consistency consistency = Consistency::Check);

// The process's time zone, fixed for the run: without it every DOS time libzip converts
// makes the C library look at the zone file again.
void fixTimeZone();

}  // namespace quorvex::archive
