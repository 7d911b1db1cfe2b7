#pragma once
// Which files a PKZIP run packs, and under which names: the names and patterns given, taken
// from the current directory, with subdirectories when asked.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "machine/programs/archive/disk.h"

namespace quorvex::archive {

enum class Recurse { No, Yes };
enum class StorePaths { No, Yes };
enum class HiddenFiles { Leave, Include };

struct GatherOptions {
    Recurse recurse = Recurse::No;
    StorePaths storePaths = StorePaths::No;
    HiddenFiles hidden = HiddenFiles::Leave;
};

struct GatheredFile {
    std::string path;        // full DOS path
    std::string storedName;  // the name in the archive: host names, "/" between them
    std::uint64_t size = 0;
    std::time_t modified = 0;
    bool readOnly = false;
};

struct Gathered {
    std::vector<GatheredFile> files;
    std::vector<std::string> unmatched;  // names and patterns that found nothing
    std::vector<std::string> skipped;    // messages about names left out
};

// `exclude` are files never packed (the archive itself).
Gathered gatherFiles(Disk& disk, const std::vector<std::string>& names,
                     const GatherOptions& options, const std::vector<dos::HostIdentity>& exclude);

}  // namespace quorvex::archive
