// DOS wildcards: "*.*" takes every name, a name takes itself in any case, "?" in place of any
// character still matches, and a pattern without wildcards matches only its own name.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "machine/ascii.h"
#include "machine/dos/pattern.h"

namespace {

using namespace quorvex::dos;
using quorvex::fuzz::FuzzInput;
using quorvex::fuzz::require;

// A name "A." is the name "A": the fields are what count.
std::string withoutLastDot(std::string_view name) {
    if (name == "." || name == "..") return std::string(name);
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    std::size_t questionEvery = 1 + input.choice(4);
    std::string pattern(input.textUntil('\n'));
    std::string name(input.rest());

    bool matches = matchesPattern(pattern, name);
    require(matchesPattern("*.*", name) && matchesPattern("*", name), "*.* takes every name");
    require(matchesPattern(pattern, quorvex::upperCase(name)) == matches &&
                matchesPattern(quorvex::lowerCase(pattern), name) == matches,
            "matching ignores case");
    require(hasWildcards(pattern) == (pattern.find_first_of("*?") != std::string::npos),
            "wildcards are * and ?");
    if (!hasWildcards(name)) {
        require(matchesPattern(name, name), "a name matches itself");
        std::string questions = name;
        for (std::size_t at = 0; at < questions.size(); at += questionEvery)
            if (questions[at] != '.') questions[at] = '?';
        require(matchesPattern(questions, name), "? stands for any one character");
    }
    if (!hasWildcards(pattern) && matches && name.find('.') == name.rfind('.') &&
        pattern.find('.') == pattern.rfind('.'))
        require(
            quorvex::upperCase(withoutLastDot(pattern)) == quorvex::upperCase(withoutLastDot(name)),
            "a plain pattern matches only its own name");
    return 0;
}
