#pragma once
// Which files a PKZIP run packs, and under which names: the names and patterns given, taken
// from the current directory, with subdirectories when asked.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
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
    std::string path;                     // full DOS path
    std::filesystem::path hostDirectory;  // its directory on the host
    std::string hostName;                 // its own name on the host
    std::string storedName;               // the name in the archive: host names, "/" between them
    std::uint64_t size = 0;
    std::time_t modified = 0;
    bool readOnly = false;
    std::optional<std::uint16_t> permissions;  // the host's rwx bits, where the drive keeps them
};

struct Gathered {
    std::vector<GatheredFile> files;
    std::vector<std::string> unmatched;  // names and patterns that found nothing
    std::vector<std::string> skipped;    // messages about names left out
    int unreadable = 0;                  // files and directories left out as unreadable
};

// A file never packed: the archive itself.
struct Excluded {
    std::optional<dos::HostIdentity> identity;
    std::uint64_t size = 0;
};

Gathered gatherFiles(Disk& disk, const std::vector<std::string>& names,
                     const GatherOptions& options, const Excluded& exclude);

}  // namespace quorvex::archive
