#pragma once
// What PKUNZIP does with one archive.
#include <string>

#include "machine/programs/archive/disk.h"
#include "machine/programs/archive/open_archive.h"
#include "machine/programs/archive/screen_lines.h"

namespace quorvex::archive {

enum class ListDetail { Full, Brief };
enum class Directories { Flatten, Recreate };
enum class Overwrite { Ask, All };

// Tests every entry, on every core; the number of entries at fault.
int testArchive(ScreenLines& screen, Disk& disk, const std::string& path, zip_t* zip);
void listArchive(ScreenLines& screen, zip_t* zip, ListDetail detail);

struct ExtractOptions {
    Directories directories = Directories::Flatten;
    Overwrite overwrite = Overwrite::Ask;
};
// Unpacks into `target`; the number of entries not unpacked for a fault or a refusal.
int extractArchive(ScreenLines& screen, Disk& disk, zip_t* zip, const std::string& archive,
                   const std::string& target, ExtractOptions& options);

}  // namespace quorvex::archive
