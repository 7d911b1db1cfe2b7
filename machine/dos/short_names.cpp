#include "machine/dos/short_names.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "machine/ascii.h"
#include "machine/dos/code_page_letters.h"
#include "machine/pc/code_page_437.h"
#include "machine/utf8.h"

namespace quorvex::dos {

namespace {

constexpr std::size_t BaseLength = 8;
constexpr std::size_t ExtensionLength = 3;
// Six leaves room in the eight for "~" and one digit.
constexpr std::size_t GeneratedBaseLength = 6;

// Letters, digits and the punctuation DOS allows in a name, by byte.
constexpr std::array<bool, 256> LegalCharacters = [] {
    std::array<bool, 256> legal{};
    for (int character = 'A'; character <= 'Z'; ++character) legal[character] = true;
    for (int character = 'a'; character <= 'z'; ++character) legal[character] = true;
    for (int character = '0'; character <= '9'; ++character) legal[character] = true;
    // Bytes from 128 up stay false, so a name with a character outside ASCII is never legal as it
    // stands.
    for (char character : std::string_view("!#$%&'()-@^_`{}~"))
        legal[static_cast<unsigned char>(character)] = true;
    return legal;
}();

bool isLegalCharacter(unsigned char character) {
    return LegalCharacters[character];
}

// Legal characters, and capitals of the code page beyond ASCII (UTF-8), at most `longest`.
bool isLegalField(std::string_view field, std::size_t longest) {
    std::size_t count = 0;
    for (std::size_t index = 0; index < field.size(); ++count) {
        auto byte = static_cast<unsigned char>(field[index]);
        if (byte < 0x80) {
            if (!isLegalCharacter(byte)) return false;
            ++index;
            continue;
        }
        std::optional<char32_t> character = nextUtf8(field, index);
        if (!character || !isCodePageCapital(*character)) return false;
    }
    return count <= longest;
}

// In code page 437, one byte a character: capitals, the code page's letters beyond ASCII as
// DOS capitalises them; blanks and dots dropped; every character DOS forbids, and each other
// character outside ASCII (a whole UTF-8 sequence, or a stray byte), becomes "_".
std::string cleanField(std::string_view field) {
    std::string result;
    for (std::size_t index = 0; index < field.size();) {
        auto byte = static_cast<unsigned char>(field[index]);
        if (byte >= 0x80) {
            std::optional<char32_t> character = nextUtf8(field, index);
            if (!character) ++index;
            std::optional<std::uint8_t> capital =
                character ? codePageCapital(*character) : std::nullopt;
            result.push_back(capital ? static_cast<char>(*capital) : '_');
            continue;
        }
        ++index;
        if (byte == ' ' || byte == '.') continue;
        result.push_back(isLegalCharacter(byte) ? asciiUpper(static_cast<char>(byte)) : '_');
    }
    return result;
}

// A name that is a legal 8.3 name but for letters of the code page beyond ASCII, each of which
// has a capital of the page's own ("café.txt"): its capitals ("CAFÉ.TXT"), taken as the short
// name where free. None for any other name.
std::optional<std::string> codePageCapitals(std::string_view hostName) {
    std::size_t dot = hostName.find('.');
    if (dot == 0 ||
        (dot != std::string_view::npos && hostName.find('.', dot + 1) != std::string_view::npos))
        return std::nullopt;
    bool beyondAscii = false;
    std::size_t count = 0, base = 0;
    for (std::size_t index = 0; index < hostName.size();) {
        auto byte = static_cast<unsigned char>(hostName[index]);
        if (byte == '.') {
            if (count == 0 || count > BaseLength) return std::nullopt;
            base = count;
            count = 0;
            ++index;
            continue;
        }
        if (byte < 0x80) {
            if (!isLegalCharacter(byte)) return std::nullopt;
            ++index;
        } else {
            std::optional<char32_t> character = nextUtf8(hostName, index);
            if (!character || *character < 0x80 || !isWholeCapital(*character)) return std::nullopt;
            beyondAscii = true;
        }
        ++count;
    }
    bool fits = dot == std::string_view::npos ? count >= 1 && count <= BaseLength
                                              : count >= 1 && count <= ExtensionLength && base;
    if (!fits || !beyondAscii) return std::nullopt;
    std::string capitals = cleanField(hostName.substr(0, dot));
    if (dot != std::string_view::npos) capitals += "." + cleanField(hostName.substr(dot + 1));
    return pc::utf8OfCodePage437(capitals);
}

struct SplitName {
    std::string_view base;       // before the last dot
    std::string_view extension;  // after it, empty when there is none
};

// The extension follows the last dot; a name whose only dot leads it has none.
SplitName splitHostName(std::string_view hostName) {
    std::size_t dot = hostName.rfind('.');
    // ".profile" stays whole as the base; cleaning then drops the dot, and its first numbered name
    // is "PROFIL~1".
    if (dot == std::string_view::npos || dot == 0) return {hostName, {}};
    return {hostName.substr(0, dot), hostName.substr(dot + 1)};
}

struct Stem {
    std::string base;       // cleaned, not yet cut
    std::string extension;  // cleaned and cut to three
};

Stem stemOf(std::string_view hostName) {
    SplitName split = splitHostName(hostName);
    Stem stem{cleanField(split.base), cleanField(split.extension)};
    // A base of nothing but blanks and dots cleans to nothing; "..." thus becomes "_~1" and not
    // "~1".
    if (stem.base.empty()) stem.base.push_back('_');
    if (stem.extension.size() > ExtensionLength) stem.extension.resize(ExtensionLength);
    return stem;
}

std::string numberedName(const Stem& stem, unsigned number) {
    std::string digits = std::to_string(number);
    std::size_t tailLength = digits.size() + 1;
    std::size_t room = tailLength < BaseLength ? BaseLength - tailLength : 0;
    std::string name(stem.base, 0, std::min(room, GeneratedBaseLength));
    name.push_back('~');
    name.append(digits);
    if (!stem.extension.empty()) {
        name.push_back('.');
        name.append(stem.extension);
    }
    return pc::utf8OfCodePage437(name);
}

}  // namespace

// "README" and "a.b" pass; ".profile", "readme." and "a.b.c" fail, for a dot must be the only one
// and stand between two non-empty fields.
bool isLegalShortName(std::string_view hostName) {
    if (hostName.empty() || hostName == "." || hostName == "..") return false;
    std::size_t dot = hostName.find('.');
    if (dot == std::string_view::npos) return isLegalField(hostName, BaseLength);
    if (dot == 0 || hostName.find('.', dot + 1) != std::string_view::npos) return false;
    std::string_view extension = hostName.substr(dot + 1);
    return !extension.empty() && isLegalField(hostName.substr(0, dot), BaseLength) &&
           isLegalField(extension, ExtensionLength);
}

std::string ShortNameList::at(std::size_t place, std::string_view hostName) const {
    switch (kinds_[place]) {
        case Kind::Own:
            return upperCase(hostName);
        case Kind::Other:
            return std::string(other(place));
        case Kind::None:
            break;
    }
    return {};
}

int ShortNameList::compare(std::size_t place, std::string_view hostName,
                           std::string_view wanted) const {
    if (kinds_[place] == Kind::Other) return other(place).compare(wanted);
    if (kinds_[place] == Kind::None) return std::string_view().compare(wanted);
    // Capitals compared as they come, with nothing made.
    std::size_t common = std::min(hostName.size(), wanted.size());
    for (std::size_t index = 0; index < common; ++index) {
        auto left = static_cast<unsigned char>(asciiUpper(hostName[index]));
        auto right = static_cast<unsigned char>(wanted[index]);
        if (left != right) return left < right ? -1 : 1;
    }
    return hostName.size() == wanted.size() ? 0 : hostName.size() < wanted.size() ? -1 : 1;
}

int ShortNameList::compare(std::size_t left, std::string_view leftHost, std::size_t right,
                           std::string_view rightHost) const {
    if (kinds_[right] == Kind::Other) return compare(left, leftHost, other(right));
    if (kinds_[left] == Kind::Other) return -compare(right, rightHost, other(left));
    if (kinds_[right] == Kind::None) return compare(left, leftHost, std::string_view());
    if (kinds_[left] == Kind::None) return -compare(right, rightHost, std::string_view());
    std::size_t common = std::min(leftHost.size(), rightHost.size());
    for (std::size_t index = 0; index < common; ++index) {
        auto one = static_cast<unsigned char>(asciiUpper(leftHost[index]));
        auto other = static_cast<unsigned char>(asciiUpper(rightHost[index]));
        if (one != other) return one < other ? -1 : 1;
    }
    return leftHost.size() == rightHost.size() ? 0 : leftHost.size() < rightHost.size() ? -1 : 1;
}

// A short name taken back leaves its bytes in others_: a place is given a name again only
// when a directory's names are assigned, once or twice.
void ShortNameList::keepOwn(std::size_t place) {
    kinds_[place] = Kind::Own;
}

void ShortNameList::give(std::size_t place, std::string shortName) {
    if (otherAt_.empty()) otherAt_.assign(kinds_.size(), NoOther);
    kinds_[place] = Kind::Other;
    otherAt_[place] = static_cast<std::uint32_t>(others_.size());
    others_.push_back(shortName);
}

void ShortNameList::clear(std::size_t place) {
    kinds_[place] = Kind::None;
}

std::size_t ShortNameList::bytes() const {
    return kinds_.capacity() + otherAt_.capacity() * sizeof(std::uint32_t) + others_.bytes();
}

ShortNames ShortNameTable::assign(const SortedHostNames& hostNames,
                                  const std::function<bool(std::string_view)>& seenBefore) {
    const std::size_t count = hostNames.size();
    ShortNames result;
    ShortNameList& shortNames = result.shortNames;
    shortNames = ShortNameList(count);
    auto shortName = [&](std::size_t place) { return shortNames.at(place, hostNames[place]); };
    // What each name is given at first sight: what it was given before, else itself in
    // capitals when that is a legal short name; nothing where a number must be generated.
    std::vector<bool> held(count, false);  // the name was given its short name by an earlier read
    for (std::size_t index = 0; index < count; ++index) {
        std::string_view hostName = hostNames[index];
        if (!given_.empty()) {
            if (auto found = given_.find(std::string(hostName)); found != given_.end()) {
                shortNames.give(index, found->second);
                held[index] = true;
                continue;
            }
        }
        if (isLegalShortName(hostName)) shortNames.keepOwn(index);
    }

    std::vector<std::uint32_t>& order = result.byShortName;
    order.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        if (shortNames.has(index)) order.push_back(static_cast<std::uint32_t>(index));
    auto byName = [&](std::uint32_t left, std::uint32_t right) {
        return shortNames.compare(left, hostNames[left], right, hostNames[right]) < 0;
    };
    // Names in one case sort the same in capitals: then nothing needs sorting.
    if (!std::is_sorted(order.begin(), order.end(), byName))
        std::stable_sort(order.begin(), order.end(), byName);

    // One name per short name: a name given it before keeps it, then a name seen before (a
    // twin in another case that appeared later must not take it away), then the first.
    std::vector<std::size_t> generated;
    for (std::size_t index = 0; index < count; ++index)
        if (!shortNames.has(index)) generated.push_back(index);
    auto same = [&](std::uint32_t left, std::uint32_t right) {
        return shortNames.compare(left, hostNames[left], right, hostNames[right]) == 0;
    };
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() && same(order[end], order[start])) ++end;
        std::size_t keeper = start;
        if (end - start > 1) {
            auto rank = [&](std::size_t at) {
                return held[order[at]] ? 0 : seenBefore(hostNames[order[at]]) ? 1 : 2;
            };
            for (std::size_t at = start + 1; at < end; ++at)
                if (rank(at) < rank(keeper)) keeper = at;
        }
        for (std::size_t at = start; at < end; ++at) {
            std::uint32_t index = order[at];
            // A legal name whose short name was given to another name before gives way too.
            bool givenAway = !held[index] && !taken_.empty() && taken_.count(shortName(index)) > 0;
            if (at != keeper || givenAway) generated.push_back(index);
        }
        start = end;
    }
    if (generated.empty()) return result;

    std::sort(generated.begin(), generated.end());  // in the order of the host names
    given_.reserve(given_.size() + generated.size());
    taken_.reserve(taken_.size() + generated.size());
    for (std::size_t index : generated) shortNames.clear(index);
    std::erase_if(order, [&](std::uint32_t index) { return !shortNames.has(index); });
    auto claimed = [&](const std::string& name) {
        if (taken_.count(name) > 0) return true;
        auto found = std::lower_bound(
            order.begin(), order.end(), name, [&](std::uint32_t index, const std::string& wanted) {
                return shortNames.compare(index, hostNames[index], wanted) < 0;
            });
        return found != order.end() && shortNames.compare(*found, hostNames[*found], name) == 0;
    };
    for (std::size_t index : generated) {
        std::optional<std::string> capitals = codePageCapitals(hostNames[index]);
        if (capitals && !claimed(*capitals)) {
            taken_.insert(*capitals);
            given_.emplace(std::string(hostNames[index]), *capitals);
            shortNames.give(index, std::move(*capitals));
            continue;
        }
        Stem stem = stemOf(hostNames[index]);
        std::string key(stem.base, 0, GeneratedBaseLength);
        key.push_back('.');
        key.append(stem.extension);
        // The next number to try for each stem, so many alike names cost no repeated probing.
        unsigned& number = nextNumber_.try_emplace(key, 1u).first->second;
        std::string name = numberedName(stem, number++);
        while (claimed(name)) name = numberedName(stem, number++);
        taken_.insert(name);
        given_.emplace(std::string(hostNames[index]), name);
        shortNames.give(index, std::move(name));
    }
    order.resize(count);
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::sort(order.begin(), order.end(), byName);
    return result;
}

std::string ShortNameTable::giveOne(const std::string& hostName,
                                    const std::function<bool(const std::string&)>& inUse) {
    if (auto found = given_.find(hostName); found != given_.end()) return found->second;
    if (isLegalShortName(hostName)) {
        std::string name = upperCase(hostName);
        if (!inUse(name) && taken_.count(name) == 0) return name;
    }
    if (std::optional<std::string> capitals = codePageCapitals(hostName);
        capitals && !inUse(*capitals) && taken_.count(*capitals) == 0) {
        taken_.insert(*capitals);
        given_.emplace(hostName, *capitals);
        return *capitals;
    }
    Stem stem = stemOf(hostName);
    std::string key(stem.base, 0, GeneratedBaseLength);
    key.push_back('.');
    key.append(stem.extension);
    unsigned& number = nextNumber_.try_emplace(key, 1u).first->second;
    std::string name = numberedName(stem, number++);
    while (inUse(name) || taken_.count(name) > 0) name = numberedName(stem, number++);
    taken_.insert(name);
    given_.emplace(hostName, name);
    return name;
}

std::vector<std::string> assignShortNames(const std::vector<std::string>& hostNames) {
    NameList names;
    for (const std::string& name : hostNames) names.push_back(name);
    std::vector<std::uint32_t> order(hostNames.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::sort(order.begin(), order.end(), [&](std::uint32_t left, std::uint32_t right) {
        return hostNames[left] < hostNames[right];
    });
    ShortNameTable table;
    SortedHostNames sorted{names, order};
    ShortNames assigned = table.assign(sorted, [](std::string_view) { return false; });
    std::vector<std::string> shortNames(hostNames.size());
    // Places are turned back into the caller's indices: for {"b", "a"} `order` is {1, 0}, so the
    // name at place 0 goes to index 1.
    for (std::size_t at = 0; at < order.size(); ++at)
        shortNames[order[at]] = assigned.shortNames.at(at, sorted[at]);
    return shortNames;
}

}  // namespace quorvex::dos
