#pragma once
// Long names (VFAT): slots of attribute 0x0F just before the short entry they name, the last
// part first, each with 13 UTF-16 characters and the checksum of the short name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/fat/directory_entry.h"

namespace quorvex::dos::fat {

inline constexpr std::size_t LongNameLength = 255;  // UTF-16 units, at most

std::uint8_t shortNameChecksum(const RawName& name);

// The slots for the long name `name` (UTF-8), in the order they stand on the disk; none when
// the name cannot be a long name (ill-formed, too long).
std::optional<std::vector<std::string>> longNameSlots(std::string_view name,
                                                      const RawName& shortName);

// Gathers the long-name slots met while a directory is read in order.
class LongNameReader {
  public:
    void add(std::string_view slot);  // a slot of attribute 0x0F
    void reset() { parts_.clear(); }
    bool pending() const { return !parts_.empty(); }
    // The long name for the short entry that follows the slots, when they are whole, in order
    // and carry its checksum; the slots are then used up either way.
    std::optional<std::string> finish(const RawName& shortName);

  private:
    std::vector<std::string> parts_;  // the slots, in disk order
};

}  // namespace quorvex::dos::fat
