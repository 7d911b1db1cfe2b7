/*
 * Turns a long name into the directory slots that hold it, and slots back into a name. Both
 * directions tie the slots to their short name by its checksum. A reader is given the slots in
 * disk order through add(), then finish() with the short name that follows them.
 */
#include "machine/dos/fat/long_names.h"

#include "machine/dos/fat/little_endian.h"
#include "machine/dos/fat/utf.h"

namespace quorvex::dos::fat {

namespace {

constexpr std::size_t PartLength = 13;
constexpr unsigned char LastPart = 0x40;
// Where each part's 13 characters stand in its slot.
constexpr std::size_t CharacterOffsets[PartLength] = {1,  3,  5,  7,  9,  14, 16,
                                                      18, 20, 22, 24, 28, 30};

}  // namespace

// Rotates the sum right by one bit before adding each byte, modulo 256, so the order of characters
// matters: after 0x41, adding 0x42 gives 0xA0 + 0x42 = 0xE2.
std::uint8_t shortNameChecksum(const RawName& name) {
    std::uint8_t sum = 0;
    for (char character : name)
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) +
                                        static_cast<unsigned char>(character));
    return sum;
}

std::optional<std::vector<std::string>> longNameSlots(std::string_view name,
                                                      const RawName& shortName) {
    std::optional<std::u16string> characters = utf16Of(name);
    if (!characters || characters->empty() || characters->size() > LongNameLength)
        return std::nullopt;
    std::size_t parts = (characters->size() + PartLength - 1) / PartLength;
    std::uint8_t checksum = shortNameChecksum(shortName);
    std::vector<std::string> slots;
    // Slots are made in disk order, highest part first. A name of 20 units takes two: 0x42 with
    // units 13 to 19, then 0x01 with units 0 to 12.
    for (std::size_t part = parts; part-- > 0;) {
        std::string slot(EntryBytes, '\0');
        slot[0] = static_cast<char>((part + 1) | (part + 1 == parts ? LastPart : 0));
        slot[11] = static_cast<char>(entry_bits::LongName);
        slot[13] = static_cast<char>(checksum);
        for (std::size_t index = 0; index < PartLength; ++index) {
            // A name that fills its last part exactly, such as one of 13 units, gets neither
            // terminator nor filling.
            std::size_t at = part * PartLength + index;
            // The name ends with one 0x0000, the rest of its last part is 0xFFFF.
            std::uint32_t unit = at < characters->size()    ? (*characters)[at]
                                 : at == characters->size() ? 0x0000
                                                            : 0xFFFF;
            put16(slot, CharacterOffsets[index], unit);
        }
        slots.push_back(std::move(slot));
    }
    return slots;
}

void LongNameReader::add(std::string_view slot) {
    auto sequence = static_cast<unsigned char>(slot[0]);
    // A last part (the first on the disk) starts a name anew.
    if (sequence & LastPart) parts_.clear();
    parts_.emplace_back(slot);
}

// Gives the name only if the slots form one unbroken run for this short name; otherwise nothing,
// and the caller has just the short name. The collected slots are dropped either way, so they
// cannot attach to a later entry.
std::optional<std::string> LongNameReader::finish(const RawName& shortName) {
    std::vector<std::string> parts = std::move(parts_);
    parts_.clear();
    if (parts.empty()) return std::nullopt;
    std::size_t count = parts.size();
    std::uint8_t checksum = shortNameChecksum(shortName);
    std::u16string characters;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string& slot = parts[count - 1 - index];  // part 1 first
        auto sequence = static_cast<unsigned char>(slot[0]);
        bool last = index + 1 == count;
        // Part numbers must run 1, 2, 3 and so on, with the last-part mark on the highest alone. A
        // wrong checksum means the slots belong to some other short name.
        if ((sequence & 0x3F) != index + 1 || ((sequence & LastPart) != 0) != last ||
            static_cast<std::uint8_t>(slot[13]) != checksum)
            return std::nullopt;
        for (std::size_t offset : CharacterOffsets) {
            char16_t unit = static_cast<char16_t>(get16(slot, offset));
            if (unit == 0x0000 && last) break;
            // Only the last part may end early; a terminator or filling in an earlier one spoils
            // the whole name.
            if (unit == 0x0000 || unit == 0xFFFF) {
                if (!last) return std::nullopt;
                break;
            }
            characters += unit;
        }
    }
    if (characters.empty() || characters.size() > LongNameLength) return std::nullopt;
    return utf8Of(characters);
}

}  // namespace quorvex::dos::fat
