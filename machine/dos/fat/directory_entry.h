#pragma once
// The 32-byte entries of a FAT directory: the 8.3 name, the attribute byte, DOS dates and times,
// the first cluster and the size.
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos/attribute_bits.h"

namespace quorvex::dos::fat {

inline constexpr std::size_t EntryBytes = 32;

namespace entry_bits {
// Read-only, hidden, system and volume label at once: a part of a long name.
inline constexpr std::uint8_t LongName = 0x0F;
// Byte 12: the base or the extension is shown in small letters (no long name needed for it).
inline constexpr std::uint8_t LowerBase = 0x08, LowerExtension = 0x10;
}  // namespace entry_bits

inline constexpr unsigned char EndMarker = 0x00, DeletedMarker = 0xE5, KanjiE5 = 0x05;

using RawName = std::array<char, 11>;  // base then extension, blank-padded

struct ShortEntry {
    RawName name{};
    std::uint8_t attributes = 0;
    std::uint8_t caseBits = 0;
    std::uint8_t createdTenths = 0;
    std::uint16_t createdTime = 0, createdDate = 0, accessDate = 0;
    std::uint16_t modifiedTime = 0, modifiedDate = 0;
    std::uint32_t firstCluster = 0;
    std::uint32_t size = 0;

    bool isLongNamePart() const { return (attributes & 0x3F) == entry_bits::LongName; }
    bool isVolumeLabel() const { return !isLongNamePart() && (attributes & dos_bits::VolumeLabel); }
    bool isDirectory() const { return attributes & dos_bits::Directory; }
};

ShortEntry decodeEntry(std::string_view slot);
std::string encodeEntry(const ShortEntry& entry);

// "README.TXT", "DOCS", "." as DOS shows the raw name: blanks dropped, bytes of the code page
// beyond ASCII as their characters (UTF-8), and what can never stand in a name as "_".
std::string shownShortName(const RawName& name);
// The same with the small letters of byte 12 ("readme.txt"), as long-name systems show it.
std::string casedShortName(const RawName& name, std::uint8_t caseBits);
// The raw name of a legal 8.3 name (any case; blanks refused), its letters of the code page
// beyond ASCII as their capitals there ("CAFÉ.TXT"; none for "crème", whose è has none).
std::optional<RawName> rawShortName(std::string_view name);
// The volume label of a raw name: its eleven characters without the blanks at the end.
std::string labelText(const RawName& name);

// DOS dates and times are local times with two-second steps, from 1980 to 2107.
std::time_t timeOfDos(std::uint16_t date, std::uint16_t time);
struct DosStamp {
    std::uint16_t date = 0, time = 0;
};
DosStamp dosOfTime(std::time_t time);

}  // namespace quorvex::dos::fat
