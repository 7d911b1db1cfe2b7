#pragma once
// Reading one entry's data through to its end: inflated, its CRC and its size checked.
#include <zip.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quorvex::archive {

enum class EntryFault {
    None,
    BadCrc,
    BiggerThanDeclared,  // more data than the entry declares (read up to the declared size)
    SmallerThanDeclared,
    Damaged,      // the compressed data cannot be inflated, or the archive ends in it
    Unsupported,  // a method or an encryption libzip cannot undo
};

struct EntryReading {
    EntryFault fault = EntryFault::None;
    std::uint64_t size = 0;  // bytes given to `sink`
};

std::string faultText(EntryFault fault);

// Gives the entry's bytes to `sink` in pieces, never more than the size it declares; `sink`
// may throw to stop.
EntryReading readEntry(zip_t* zip, zip_uint64_t index,
                       const std::function<void(const char*, std::size_t)>& sink);

}  // namespace quorvex::archive
