#pragma once
// What is wrong with an archive that cannot be opened, told from its own records: the end
// record, the central directory, and where each entry lies.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvex::archive {

// Up to `count` bytes of the archive at `offset` into `buffer`; fewer only at its end.
using ArchiveBytes =
    std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t count)>;

// The reason as PKUNZIP words it after the archive's name: "is not a zip file", "is damaged:
// two entries are named A.TXT", ...; empty when its records show nothing wrong.
std::string describeDamage(const ArchiveBytes& read, std::uint64_t size);

}  // namespace quorvex::archive
