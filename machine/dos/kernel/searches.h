#pragma once
// Find first and next (4Eh/4Fh): where a search stands is kept in the DTA's first bytes, as
// DOS keeps it, so a program may hold many searches at once or drop one unfinished. The kernel
// keeps only the directories searched (a number for each) and the last listing read.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/dos/dos.h"

namespace quorvex::dos::kernel {

class Searches {
  public:
    // The number the DTA keeps for a directory (its full DOS path).
    std::uint16_t directoryNumber(const std::string& directory);
    // The directory of a number; empty when none has it.
    std::string directory(std::uint16_t number) const;
    // The entries of the directory matching the pattern, in their listing's order; the last
    // one asked for is kept for the next call.
    const std::vector<DirectoryEntry>& entries(Dos& dos, std::uint16_t number,
                                               const std::string& pattern, bool fresh);

  private:
    std::vector<std::string> directories_;
    std::uint16_t listedNumber_ = 0xFFFF;
    std::string listedPattern_;
    std::vector<DirectoryEntry> listed_;
};

}  // namespace quorvex::dos::kernel
