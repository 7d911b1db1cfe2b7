/*
 * Turns the words of a DIR command line into a DirOptions, then serves two of its parts: one
 * function tests an entry's attributes against the filter, another sorts entry pointers by the key
 * list. Words are taken left to right, switches upper-cased and handed to a parser for their
 * letters, and parsing ends at the first word refused. No state is kept between calls.
 */
#include "machine/interpreter/dir_options.h"

#include <algorithm>
#include <optional>

#include "machine/dos/attribute_bits.h"
#include "machine/interpreter/command_line.h"

namespace quorvex::interpreter {

namespace {
// Expects upper case. A letter without a bit, a stray '-' or ':' included, gives nullopt, which
// makes the whole switch invalid.
std::optional<unsigned> attributeLetterBit(char letter) {
    switch (letter) {
        case 'D':
            return dos::dos_bits::Directory;
        case 'H':
            return dos::dos_bits::Hidden;
        case 'S':
            return dos::dos_bits::System;
        case 'R':
            return dos::dos_bits::ReadOnly;
        case 'A':
            return dos::dos_bits::Archive;
        default:
            return std::nullopt;
    }
}

// S and D mean size and date here, but system and directory after /A, so the two tables cannot be
// merged.
std::optional<SortKey::Field> sortLetterField(char letter) {
    switch (letter) {
        case 'N':
            return SortKey::Field::Name;
        case 'E':
            return SortKey::Field::Extension;
        case 'S':
            return SortKey::Field::Size;
        case 'D':
            return SortKey::Field::Date;
        case 'G':
            return SortKey::Field::DirectoriesFirst;
        default:
            return std::nullopt;
    }
}

// The letters after "/A" or "/O", with the optional colon dropped.
std::string_view switchLetters(std::string_view word) {
    // Needs at least two characters, or substr throws; applySwitch checks that first. "/A:-D" and
    // "/A-D" both give "-D".
    std::string_view letters = word.substr(2);
    if (!letters.empty() && letters.front() == ':') letters.remove_prefix(1);
    return letters;
}

bool parseAttributes(std::string_view letters, AttributeFilter& filter) {
    // Starting afresh lets a later /A replace an earlier one instead of adding to it.
    filter = AttributeFilter{};
    filter.rule = letters.empty() ? AttributeFilter::Rule::All : AttributeFilter::Rule::Selected;
    bool negate = false;
    for (char letter : letters) {
        // A '-' holds for the next letter alone: "-DH" excludes directories and requires hidden. A
        // second '-' in a row falls through and is refused as an unknown letter.
        if (letter == '-' && !negate) {
            negate = true;
            continue;
        }
        auto bit = attributeLetterBit(letter);
        if (!bit) return false;
        (negate ? filter.excluded : filter.required) |= *bit;
        negate = false;
    }
    // A '-' with no letter after it is an error.
    return !negate;
}

// Keys are stored in typed order, which is their precedence: "-SN" sorts by size, largest first,
// then by name.
bool parseOrder(std::string_view letters, std::vector<SortKey>& order) {
    order.clear();
    if (letters.empty()) {
        // A bare /O means directories first, then names ascending, the default SortKey.
        order = {SortKey{SortKey::Field::DirectoriesFirst, false}, SortKey{}};
        return true;
    }
    bool reversed = false;
    for (char letter : letters) {
        if (letter == '-' && !reversed) {
            reversed = true;
            continue;
        }
        auto field = sortLetterField(letter);
        if (!field) return false;
        order.push_back(SortKey{*field, reversed});
        reversed = false;
    }
    return !reversed;
}

// Applies one switch word such as "/W" or "/A:-D"; false when it is not a DIR switch.
bool applySwitch(std::string_view word, DirOptions& options) {
    if (word.size() < 2) return false;
    switch (word[1]) {
        case 'W':
            if (word.size() != 2) return false;
            // Keeps the result the same for "/W /B" and "/B /W".
            if (options.style != ListingStyle::Bare) options.style = ListingStyle::Wide;
            return true;
        case 'B':
            if (word.size() != 2) return false;
            options.style = ListingStyle::Bare;
            return true;
        case 'S':
            if (word.size() != 2) return false;
            options.recursion = Recursion::Subdirectories;
            return true;
        case 'P':
            if (word.size() != 2) return false;
            options.paging = Paging::PauseEachScreen;
            return true;
        case 'L':
            if (word.size() != 2) return false;
            options.lowerCase = true;
            return true;
        case 'A':
            return parseAttributes(switchLetters(word), options.attributes);
        case 'O':
            return parseOrder(switchLetters(word), options.order);
        default:
            return false;
    }
}

std::string extensionOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    // A name whose only dot comes first, such as ".profile", counts as having no extension.
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot + 1);
}

// Negative, zero or positive as `left` comes before, with or after `right` under `key`.
int compareBy(const SortKey& key, const dos::DirectoryEntry& left,
              const dos::DirectoryEntry& right) {
    int result = 0;
    switch (key.field) {
        case SortKey::Field::Name:
            result = left.name.compare(right.name);
            break;
        case SortKey::Field::Extension:
            result = extensionOf(left.name).compare(extensionOf(right.name));
            break;
        case SortKey::Field::Size:
            result = left.size < right.size ? -1 : (left.size > right.size ? 1 : 0);
            break;
        case SortKey::Field::Date:
            result = left.modified < right.modified ? -1 : (left.modified > right.modified ? 1 : 0);
            break;
        case SortKey::Field::DirectoriesFirst:
            // Right minus left, so a directory against a file gives 0 - 1 = -1 and comes first.
            result = static_cast<int>(right.attributes.directory) -
                     static_cast<int>(left.attributes.directory);
            break;
    }
    return key.reversed ? -result : result;
}
}  // namespace

bool passes(const AttributeFilter& filter, const dos::Attributes& attributes) {
    switch (filter.rule) {
        case AttributeFilter::Rule::Visible:
            return !attributes.hidden && !attributes.system;
        case AttributeFilter::Rule::All:
            return true;
        case AttributeFilter::Rule::Selected:
            break;
    }
    // With "/A-D" hidden files pass too, since the Visible rule no longer applies.
    unsigned bits = dos::bitsOfAttributes(attributes);
    return (bits & filter.required) == filter.required && (bits & filter.excluded) == 0;
}

DirParse parseDirArguments(const std::vector<std::string>& words) {
    DirParse result;
    for (const std::string& word : words) {
        if (word.empty()) continue;  // "" names nothing
        if (word.front() == '/') {
            // Only a copy is upper-cased, so the error shows the word as typed.
            if (!applySwitch(upperCase(word), result.options)) {
                result.error = "Invalid switch - " + word;
                return result;
            }
            continue;
        }
        // An empty target means none was given yet, which holds because empty words are skipped
        // above.
        if (!result.options.target.empty()) {
            result.error = "Too many parameters - " + word;
            return result;
        }
        result.options.target = word;
    }
    return result;
}

void sortEntries(std::vector<const dos::DirectoryEntry*>& entries,
                 const std::vector<SortKey>& order) {
    if (order.empty()) return;
    // Dot names are set aside before sorting, so that even a reversed key cannot move them.
    auto firstSorted = std::stable_partition(entries.begin(), entries.end(), [](const auto* entry) {
        return dos::isDotName(entry->name);
    });
    std::stable_sort(firstSorted, entries.end(), [&](const auto* left, const auto* right) {
        for (const SortKey& key : order) {
            int result = compareBy(key, *left, *right);
            // The first key that tells the two apart decides; later keys only break ties.
            if (result != 0) return result < 0;
        }
        // Equal entries must compare false for a valid ordering; the stable sort then keeps their
        // incoming order.
        return false;
    });
}

}  // namespace quorvex::interpreter
