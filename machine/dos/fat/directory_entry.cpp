#include "machine/dos/fat/directory_entry.h"

#include <algorithm>

#include "machine/ascii.h"
#include "machine/dos/code_page_letters.h"
#include "machine/dos/fat/little_endian.h"
#include "machine/pc/code_page_437.h"
#include "machine/utf8.h"

namespace quorvex::dos::fat {

namespace {

// What may stand in a short name: letters, digits, the punctuation DOS allows, and the code
// page's characters beyond ASCII.
bool allowedInName(unsigned char byte) {
    if (byte >= 0x80) return true;
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9'))
        return true;
    // Blank and dot are not in this set, so a blank inside a stored name is shown as "_" and a
    // typed one makes rawShortName refuse the name.
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(byte)) !=
           std::string_view::npos;
}

// Drops only the blanks at the end, which are padding; a field of nothing but blanks gives an
// empty string.
std::string shownField(std::string_view field, bool lower) {
    std::size_t end = field.find_last_not_of(' ');
    field = end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
    std::string shown;
    for (char character : field) {
        auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x80) {
            appendUtf8(shown, pc::unicodeOfCodePage437(byte));
        } else if (!allowedInName(byte)) {
            shown += '_';
        } else {
            shown += lower ? asciiLower(character) : asciiUpper(character);
        }
    }
    return shown;
}

}  // namespace

ShortEntry decodeEntry(std::string_view slot) {
    ShortEntry entry;
    std::copy_n(slot.begin(), 11, entry.name.begin());
    entry.attributes = static_cast<std::uint8_t>(slot[11]);
    entry.caseBits = static_cast<std::uint8_t>(slot[12]);
    entry.createdTenths = static_cast<std::uint8_t>(slot[13]);
    entry.createdTime = get16(slot, 14);
    entry.createdDate = get16(slot, 16);
    entry.accessDate = get16(slot, 18);
    entry.modifiedTime = get16(slot, 22);
    entry.modifiedDate = get16(slot, 24);
    // FAT32 keeps the high half of the cluster number at 20; FAT12 and FAT16 leave it 0.
    entry.firstCluster = get16(slot, 26) | std::uint32_t{get16(slot, 20)} << 16;
    entry.size = get32(slot, 28);
    return entry;
}

std::string encodeEntry(const ShortEntry& entry) {
    std::string slot(EntryBytes, '\0');
    std::copy(entry.name.begin(), entry.name.end(), slot.begin());
    slot[11] = static_cast<char>(entry.attributes);
    slot[12] = static_cast<char>(entry.caseBits);
    slot[13] = static_cast<char>(entry.createdTenths);
    put16(slot, 14, entry.createdTime);
    put16(slot, 16, entry.createdDate);
    put16(slot, 18, entry.accessDate);
    put16(slot, 22, entry.modifiedTime);
    put16(slot, 24, entry.modifiedDate);
    put16(slot, 20, entry.firstCluster >> 16);
    put16(slot, 26, entry.firstCluster & 0xFFFF);
    put32(slot, 28, entry.size);
    return slot;
}

std::string shownShortName(const RawName& name) {
    return casedShortName(name, 0);
}

std::string casedShortName(const RawName& name, std::uint8_t caseBits) {
    RawName raw = name;
    // Undone before anything is shown, since 05 is a control byte and would come out as "_".
    if (static_cast<unsigned char>(raw[0]) == KanjiE5) raw[0] = static_cast<char>(DeletedMarker);
    std::string_view all(raw.data(), raw.size());
    // The dot entries are matched whole, as shownField would turn their dots into "_".
    if (all == ".          ") return ".";
    if (all == "..         ") return "..";
    std::string shown = shownField(all.substr(0, 8), caseBits & entry_bits::LowerBase);
    std::string extension = shownField(all.substr(8), caseBits & entry_bits::LowerExtension);
    // Keeps a blank base from giving an empty name or one that starts with the extension's dot.
    if (shown.empty()) shown = "_";
    if (!extension.empty()) shown += "." + extension;
    return shown;
}

std::optional<RawName> rawShortName(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) return std::nullopt;
    if (dot != std::string_view::npos && extension.empty()) return std::nullopt;
    // Each character as its capital's code: ASCII's, and the code page's letters beyond it
    // whose capital is one of the page's own.
    auto capitals = [](std::string_view field) -> std::optional<std::string> {
        std::string codes;
        for (std::size_t index = 0; index < field.size();) {
            auto byte = static_cast<unsigned char>(field[index]);
            if (byte < 0x80) {
                if (!allowedInName(byte)) return std::nullopt;
                codes += asciiUpper(field[index++]);
                continue;
            }
            std::optional<char32_t> character = nextUtf8(field, index);
            if (!character || !isWholeCapital(*character)) return std::nullopt;
            codes += static_cast<char>(*codePageCapital(*character));
        }
        return codes;
    };
    std::optional<std::string> baseCodes = capitals(base), extensionCodes = capitals(extension);
    if (!baseCodes || !extensionCodes || baseCodes->empty() || baseCodes->size() > 8 ||
        extensionCodes->size() > 3)
        return std::nullopt;
    RawName raw;
    raw.fill(' ');
    std::copy(baseCodes->begin(), baseCodes->end(), raw.begin());
    std::copy(extensionCodes->begin(), extensionCodes->end(), raw.begin() + 8);
    // A first byte of E5 is written as 05, as E5 marks a deleted entry.
    if (static_cast<unsigned char>(raw[0]) == DeletedMarker) raw[0] = static_cast<char>(KanjiE5);
    return raw;
}

// Unlike a file name, a label is not split at the eighth byte, and it keeps its inner blanks and
// its case.
std::string labelText(const RawName& name) {
    std::string text;
    for (char character : name) {
        auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x80) {
            appendUtf8(text, pc::unicodeOfCodePage437(byte));
        } else {
            text += byte < 32 || byte == 127 ? '_' : character;
        }
    }
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::time_t timeOfDos(std::uint16_t date, std::uint16_t time) {
    int hour = std::min(time >> 11, 23);
    // mktime looks at the time zone's file each time; the files of a directory mostly share
    // their hour, and within an hour local time runs on evenly.
    thread_local std::uint32_t lastHour = 0xFFFFFFFF;
    thread_local std::time_t lastStart = 0;
    std::uint32_t key = std::uint32_t{date} << 5 | static_cast<std::uint32_t>(hour);
    if (key != lastHour) {
        std::tm local{};
        local.tm_year = 80 + (date >> 9);
        local.tm_mon = std::clamp((date >> 5 & 0x0F) - 1, 0, 11);
        local.tm_mday = std::clamp(date & 0x1F, 1, 31);
        local.tm_hour = hour;
        local.tm_isdst = -1;
        lastStart = std::mktime(&local);
        lastHour = key;
    }
    int minutes = std::min(time >> 5 & 0x3F, 59);
    int seconds = std::min((time & 0x1F) * 2, 59);
    return lastStart + minutes * 60 + seconds;
}

DosStamp dosOfTime(std::time_t time) {
    std::tm local{};
    // Times before 1980, or that cannot be converted, become midnight on 1 January 1980, the
    // earliest valid stamp.
    if (!localtime_r(&time, &local) || local.tm_year < 80) return {(0 << 9) | (1 << 5) | 1, 0};
    // Seven bits of year end at 2107, so later times become its last two-second step, 23:59:58 on
    // 31 December.
    if (local.tm_year > 80 + 127)
        return {static_cast<std::uint16_t>(127 << 9 | 12 << 5 | 31),
                static_cast<std::uint16_t>(23 << 11 | 59 << 5 | 29)};
    DosStamp stamp;
    stamp.date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                            local.tm_mday);
    // Odd seconds round down: 13:45:31 is stored with 15 in the low bits and reads back as
    // 13:45:30. A leap second counts as 59.
    stamp.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                            std::min(local.tm_sec, 59) / 2);
    return stamp;
}

}  // namespace quorvex::dos::fat
