#pragma once
// Where each entry of a zip archive lies, read from its records: the end record (ZIP64's
// too), the central directory and each entry's local header. libzip reads an archive's
// entries one at a time; this lets their packed bytes be read in one pass instead. Any record
// that does not add up gives nothing, and the entry is then left to libzip.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace quorvex::archive {

// Reads up to `count` bytes at `offset`; the bytes read, fewer only at the end.
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t count)>;

struct CentralRecord {
    std::uint64_t localHeader = 0;  // where the entry's local header begins
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::string_view name;  // the name's bytes, valid during the visit
};

// Visits each record of the central directory in order, until `visit` returns false; false
// when the records cannot be read or do not fit in the archive.
bool readCentralDirectory(const ReadAt& readAt, std::uint64_t archiveSize,
                          const std::function<bool(const CentralRecord&)>& visit);

// The size of a local header from its first LocalHeaderBytes bytes (its names and extra
// fields follow them): nothing when they are not a local header.
constexpr std::size_t LocalHeaderBytes = 30;
struct LocalHeader {
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint64_t size() const { return LocalHeaderBytes + nameLength + extraLength; }
};
std::optional<LocalHeader> parseLocalHeader(std::string_view bytes);

}  // namespace quorvex::archive
