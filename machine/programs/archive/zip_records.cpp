/*
 * Decodes zip record fields held at fixed offsets in raw bytes. Both parsers check length and
 * signature before reading further, because littleEndian, which does all the reading, has no
 * bounds check of its own. zip64Data walks a chain of extra fields instead, and its two
 * empty-handed results differ: nothing means a malformed chain, an empty view means no ZIP64
 * field.
 */
#include "machine/programs/archive/zip_records.h"

namespace quorvex::archive {

namespace {
constexpr std::uint32_t EndSignature = 0x06054b50, CentralSignature = 0x02014b50;
constexpr std::uint16_t Zip64ExtraId = 0x0001;
}  // namespace

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    // Starts at the last byte, the most significant: 50 4B 01 02 becomes 0x02014B50.
    for (std::size_t index = width; index-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    return value;
}

std::optional<EndFields> parseEndFields(std::string_view bytes) {
    if (bytes.size() < EndBytes || littleEndian(bytes, 0, 4) != EndSignature) return std::nullopt;
    return EndFields{littleEndian(bytes, 10, 2), littleEndian(bytes, 12, 4),
                     littleEndian(bytes, 16, 4),
                     static_cast<std::size_t>(littleEndian(bytes, 20, 2))};
}

std::optional<CentralFields> parseCentralFields(std::string_view bytes) {
    if (bytes.size() < CentralBytes || littleEndian(bytes, 0, 4) != CentralSignature)
        return std::nullopt;
    CentralFields fields;
    fields.crc = static_cast<std::uint32_t>(littleEndian(bytes, 16, 4));
    fields.packedSize = littleEndian(bytes, 20, 4);
    fields.size = littleEndian(bytes, 24, 4);
    fields.nameLength = static_cast<std::size_t>(littleEndian(bytes, 28, 2));
    fields.extraLength = static_cast<std::size_t>(littleEndian(bytes, 30, 2));
    fields.commentLength = static_cast<std::size_t>(littleEndian(bytes, 32, 2));
    fields.localHeader = littleEndian(bytes, 42, 4);
    return fields;
}

std::optional<std::string_view> zip64Data(std::string_view extra) {
    while (extra.size() >= 4) {
        std::uint64_t id = littleEndian(extra, 0, 2), length = littleEndian(extra, 2, 2);
        // The loop condition keeps this subtraction from wrapping. With 10 bytes left, a length of
        // 7 is refused, since only 6 follow the header.
        if (extra.size() - 4 < length) return std::nullopt;
        std::string_view data = extra.substr(4, static_cast<std::size_t>(length));
        if (id == Zip64ExtraId) return data;
        extra.remove_prefix(4 + static_cast<std::size_t>(length));
    }
    // One to three leftover bytes cannot hold a header and are ignored.
    return std::string_view{};
}

}  // namespace quorvex::archive
