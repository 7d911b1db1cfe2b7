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

// Null with `reason` set ("not a zip file", ...) when the archive cannot be read.
OpenZip openForReading(Disk& disk, const std::string& path, std::string& reason);

}  // namespace quorvex::archive
