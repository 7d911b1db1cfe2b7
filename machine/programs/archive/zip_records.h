#pragma once
// The fields of a zip archive's records, read from their little-endian bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvex::archive {

// The `width` bytes at `at`, least significant first.
std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width);

// A size or offset too large for its field: the ZIP64 extra field holds it.
constexpr std::uint32_t Zip64Marked = 0xFFFFFFFF;

// The end record of the central directory (before its comment), as its fields say: each
// count, size or offset may be marked, 0xFFFF or 0xFFFFFFFF, for the ZIP64 end record's.
constexpr std::size_t EndBytes = 22;
struct EndFields {
    std::uint64_t entries = 0, directorySize = 0, directoryOffset = 0;
    std::size_t commentLength = 0;
    bool zip64() const {
        return entries == 0xFFFF || directorySize == Zip64Marked || directoryOffset == Zip64Marked;
    }
};
// Nothing when the bytes are fewer than EndBytes or not an end record.
std::optional<EndFields> parseEndFields(std::string_view bytes);

// The fixed part of a central directory record; its name, extra fields and comment follow.
constexpr std::size_t CentralBytes = 46;
struct CentralFields {
    std::uint32_t crc = 0;
    std::uint64_t packedSize = 0, size = 0, localHeader = 0;  // each may be Zip64Marked
    std::size_t nameLength = 0, extraLength = 0, commentLength = 0;
    std::size_t variableBytes() const { return nameLength + extraLength + commentLength; }
};
// Nothing when the bytes are fewer than CentralBytes or not a central directory record.
std::optional<CentralFields> parseCentralFields(std::string_view bytes);

// The data of the ZIP64 field among a record's extra fields, its 8-byte values in the order
// size, packed size, offset (only those marked): empty when there is none; nothing when the
// fields before it do not add up.
std::optional<std::string_view> zip64Data(std::string_view extra);

}  // namespace quorvex::archive
