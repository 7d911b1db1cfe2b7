#include "machine/dos/fat/entry_names.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "machine/ascii.h"
#include "machine/dos/code_page_letters.h"
#include "machine/dos/fat/long_names.h"
#include "machine/dos/new_name.h"
#include "machine/dos/short_names.h"
#include "machine/failure.h"
#include "machine/pc/code_page_437.h"
#include "machine/utf8.h"

namespace quorvex::dos::fat {

namespace {

enum class FieldCase { NoLetters, Upper, Lower, Mixed };

// Looks at ASCII letters only, so a field of digits is NoLetters and sets no case bit.
FieldCase caseOf(std::string_view field) {
    bool upper =
        std::any_of(field.begin(), field.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    bool lower =
        std::any_of(field.begin(), field.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (upper && lower) return FieldCase::Mixed;
    if (lower) return FieldCase::Lower;
    return upper ? FieldCase::Upper : FieldCase::NoLetters;
}

// Whether each letter beyond ASCII is a capital already: byte 12 tells only ASCII's case.
bool capitalsBeyondAscii(std::string_view name) {
    for (std::size_t index = 0; index < name.size();) {
        if (static_cast<unsigned char>(name[index]) < 0x80) {
            ++index;
            continue;
        }
        std::optional<char32_t> character = nextUtf8(name, index);
        if (!character || pc::codePage437Of(*character) != codePageCapital(*character))
            return false;
    }
    return true;
}

// Byte 12 for a legal 8.3 name, or none when its case needs a long name.
std::optional<std::uint8_t> caseBitsOf(std::string_view name) {
    if (!capitalsBeyondAscii(name)) return std::nullopt;
    std::size_t dot = name.find('.');
    FieldCase base = caseOf(name.substr(0, dot));
    FieldCase extension =
        dot == std::string_view::npos ? FieldCase::NoLetters : caseOf(name.substr(dot + 1));
    if (base == FieldCase::Mixed || extension == FieldCase::Mixed) return std::nullopt;
    std::uint8_t bits = 0;
    if (base == FieldCase::Lower) bits |= entry_bits::LowerBase;
    if (extension == FieldCase::Lower) bits |= entry_bits::LowerExtension;
    return bits;
}

// Compares the eleven raw bytes, which rawShortName has already put in capitals. The label counts
// too, as its entry holds a name in the same directory.
bool shortNameTaken(const DirectoryListing& listing, const RawName& raw) {
    if (listing.label && listing.label->entry.name == raw) return true;
    return std::any_of(listing.entries.begin(), listing.entries.end(),
                       [&](const FoundEntry& found) { return found.entry.name == raw; });
}

// The short names of the directory, looked up at once: a stem many names share tries one
// number after another.
std::unordered_set<std::string> takenShortNames(const DirectoryListing& listing) {
    std::unordered_set<std::string> taken;
    taken.reserve(listing.entries.size() + 1);
    if (listing.label) taken.emplace(listing.label->entry.name.data(), RawName().size());
    for (const FoundEntry& found : listing.entries)
        taken.emplace(found.entry.name.data(), found.entry.name.size());
    return taken;
}

}  // namespace

EntryNames entryNames(std::string_view typed, const DirectoryListing& listing) {
    std::string name = hostNameOf(typed);
    if (!isValidNewName(name)) throw Failure(FailureCode::BadFileName);
    EntryNames names;
    std::optional<RawName> raw = rawShortName(name);
    if (raw) {
        if (std::optional<std::uint8_t> bits = caseBitsOf(name)) {
            names.shortName = *raw;
            names.caseBits = *bits;
            return names;
        }
        if (!shortNameTaken(listing, *raw)) {
            std::optional<std::vector<std::string>> slots = longNameSlots(name, *raw);
            if (!slots) throw Failure(FailureCode::BadFileName);
            names.shortName = *raw;
            names.longSlots = std::move(*slots);
            return names;
        }
    }
    ShortNameTable table;
    std::unordered_set<std::string> taken = takenShortNames(listing);
    std::string made = table.giveOne(name, [&](const std::string& candidate) {
        std::optional<RawName> candidateRaw = rawShortName(candidate);
        return !candidateRaw ||
               taken.count(std::string(candidateRaw->data(), candidateRaw->size())) > 0;
    });
    raw = rawShortName(made);
    if (!raw || shortNameTaken(listing, *raw)) throw Failure(FailureCode::BadFileName);
    std::optional<std::vector<std::string>> slots = longNameSlots(name, *raw);
    if (!slots) throw Failure(FailureCode::BadFileName);
    names.shortName = *raw;
    names.longSlots = std::move(*slots);
    return names;
}

}  // namespace quorvex::dos::fat
