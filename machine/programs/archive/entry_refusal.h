#pragma once
// Why PKUNZIP leaves an entry out, whether it unpacks or only tests: a symbolic link, a NUL in
// its stored name (which every C string would cut short), or a path that leaves the target.
#include <zip.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/programs/archive/central_directory.h"

namespace quorvex::archive {

// The Unix mode an archive made on Unix keeps for an entry; none for other archives.
std::optional<zip_uint32_t> unixModeOf(zip_t* zip, zip_uint64_t index);
bool isSymbolicLink(zip_t* zip, zip_uint64_t index);

class EntryRefusals {
  public:
    // The stored names' own bytes are read from the archive's central directory.
    EntryRefusals(zip_t* zip, const ReadAt& readAt, std::uint64_t archiveSize);
    // Why the entry `index`, named `name`, is not unpacked; empty when it may be.
    std::string of(zip_uint64_t index, const std::string& name) const;

  private:
    zip_t* zip_;
    std::vector<bool> nulInName_;  // by index, as the central directory lists the entries
};

}  // namespace quorvex::archive
