/*
 * Matches and renames names by DOS wildcards. Each public function splits both the pattern and the
 * name at the last dot, then works on base and extension apart: `fieldMatches` compares a field,
 * `renamedField` builds a new one. No state is kept between calls.
 */
#include "machine/dos/pattern.h"

#include "machine/ascii.h"

namespace quorvex::dos {

namespace {

struct Fields {
    std::string_view base;       // before the last dot
    std::string_view extension;  // after it, empty when there is none
};

Fields splitAtLastDot(std::string_view name) {
    // The two directory entries are all base; split at the dot, ".." would become "." with no
    // extension.
    if (name == "." || name == "..") return {name, {}};
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool fieldMatches(std::string_view pattern, std::string_view field) {
    std::size_t position = 0;
    for (char wanted : pattern) {
        if (wanted == '*') return true;  // the rest of the field is all "?"
        if (wanted == '?') {
            if (position < field.size()) ++position;
            continue;
        }
        if (position >= field.size() || asciiUpper(wanted) != asciiUpper(field[position]))
            return false;
        ++position;
    }
    // Characters left over in the field mean no match: "AB" does not match "ABC".
    return position == field.size();
}

enum class Letters { Capitals, AsTheyAre };

std::string renamedField(std::string_view pattern, std::string_view old, std::size_t width,
                         Letters letters = Letters::Capitals) {
    auto put = [letters](char c) { return letters == Letters::Capitals ? asciiUpper(c) : c; };
    std::string field;
    for (std::size_t position = 0; position < pattern.size() && position < width; ++position) {
        char wanted = pattern[position];
        if (wanted == '*') {
            // Copying starts at the pattern's position, not at the length built so far, and what
            // follows "*" in the pattern is ignored.
            for (std::size_t rest = position; rest < old.size(); ++rest) field += put(old[rest]);
            break;
        }
        if (wanted != '?') {
            field += put(wanted);
        } else if (position < old.size()) {
            // Past the old field's end "?" adds nothing and the rest closes up: "A?C" on "X" gives
            // "AC".
            field += put(old[position]);
        }
    }
    // "*" may have copied more than the width allows, so the cut comes last.
    return field.substr(0, width);
}

}  // namespace

std::string renamedByPattern(std::string_view pattern, std::string_view name) {
    // Without this the pattern would have no extension, and the renamed file would lose its own.
    if (pattern == "*") pattern = "*.*";
    Fields wanted = splitAtLastDot(pattern);
    Fields actual = splitAtLastDot(name);
    std::string renamed = renamedField(wanted.base, actual.base, 8);
    std::string extension = renamedField(wanted.extension, actual.extension, 3);
    if (!extension.empty()) renamed += "." + extension;
    return renamed;
}

std::string renamedLongByPattern(std::string_view pattern, std::string_view longName) {
    if (pattern == "*") pattern = "*.*";
    Fields wanted = splitAtLastDot(pattern);
    Fields actual = splitAtLastDot(longName);
    // With `npos` as the width neither the loop's limit nor the final cut takes effect.
    constexpr std::size_t Whole = std::string::npos;
    std::string renamed = renamedField(wanted.base, actual.base, Whole, Letters::AsTheyAre);
    std::string extension =
        renamedField(wanted.extension, actual.extension, Whole, Letters::AsTheyAre);
    if (!extension.empty()) renamed += "." + extension;
    return renamed;
}

bool hasWildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
    // A bare "*" has an empty extension pattern, which would match only names without one, as "*."
    // does.
    if (pattern == "*") pattern = "*.*";
    Fields wanted = splitAtLastDot(pattern);
    Fields actual = splitAtLastDot(name);
    return fieldMatches(wanted.base, actual.base) &&
           fieldMatches(wanted.extension, actual.extension);
}

}  // namespace quorvex::dos
