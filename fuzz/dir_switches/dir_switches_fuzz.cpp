// DIR's words: a refusal names the word at fault; what is accepted, written back as switches
// in one fixed form, reads back the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "machine/dos/attribute_bits.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_options.h"

namespace {

using namespace quorvex::interpreter;
using quorvex::fuzz::require;
namespace dos_bits = quorvex::dos::dos_bits;

// Letters come out in the table's order whatever the typed order was, so equal bits always give
// equal text: Hidden with Archive is HA. Bits outside the table are dropped.
std::string attributeLetters(unsigned bits) {
    std::string letters;
    const std::pair<unsigned, char> named[] = {{dos_bits::Directory, 'D'},
                                               {dos_bits::Hidden, 'H'},
                                               {dos_bits::System, 'S'},
                                               {dos_bits::ReadOnly, 'R'},
                                               {dos_bits::Archive, 'A'}};
    for (auto [bit, letter] : named)
        if (bits & bit) letters.push_back(letter);
    return letters;
}

// There is no default case, so a compiler that checks switches over enums can point out a new
// field without a letter. The question mark is reached only by a value outside the cases.
char sortLetter(SortKey::Field field) {
    switch (field) {
        case SortKey::Field::Name:
            return 'N';
        case SortKey::Field::Extension:
            return 'E';
        case SortKey::Field::Size:
            return 'S';
        case SortKey::Field::Date:
            return 'D';
        case SortKey::Field::DirectoriesFirst:
            return 'G';
    }
    return '?';
}

// A setting that matches none of these tests writes no word, so reading the words back must reach
// it through the parser's own defaults.
std::vector<std::string> switchesOf(const DirOptions& options) {
    std::vector<std::string> words;
    if (options.style == ListingStyle::Wide) words.push_back("/W");
    if (options.style == ListingStyle::Bare) words.push_back("/B");
    if (options.recursion == Recursion::Subdirectories) words.push_back("/S");
    if (options.paging == Paging::PauseEachScreen) words.push_back("/P");
    const AttributeFilter& filter = options.attributes;
    if (filter.rule == AttributeFilter::Rule::All) words.push_back("/A");
    if (filter.rule == AttributeFilter::Rule::Selected) {
        // Each excluded letter gets its own minus sign: Directory required with Hidden and System
        // excluded gives /A:D-H-S.
        std::string word = "/A:" + attributeLetters(filter.required);
        for (char letter : attributeLetters(filter.excluded)) word += std::string("-") + letter;
        words.push_back(word);
    }
    if (!options.order.empty()) {
        // All keys go into one word in their order of precedence, the minus before the key it
        // reverses: size reversed, then name, gives /O-SN.
        std::string word = "/O";
        for (const SortKey& key : options.order) {
            if (key.reversed) word.push_back('-');
            word.push_back(sortLetter(key.field));
        }
        words.push_back(word);
    }
    if (!options.target.empty()) words.push_back(options.target);
    return words;
}

// The sizes are compared first so that the loop can index both lists. Keys must match place by
// place, because their order decides the sorting.
bool sameOptions(const DirOptions& left, const DirOptions& right) {
    if (left.order.size() != right.order.size()) return false;
    for (std::size_t at = 0; at < left.order.size(); ++at)
        if (left.order[at].field != right.order[at].field ||
            left.order[at].reversed != right.order[at].reversed)
            return false;
    // The attribute masks count under every rule, although switchesOf writes them only for
    // Selected. Under the other rules both parses must therefore arrive at the same masks by
    // themselves.
    return left.style == right.style && left.recursion == right.recursion &&
           left.paging == right.paging && left.attributes.rule == right.attributes.rule &&
           left.attributes.required == right.attributes.required &&
           left.attributes.excluded == right.attributes.excluded && left.target == right.target;
}

// What follows the opening must equal one whole word as it was split, case included: "Invalid
// switch - /Q" needs /Q among the words.
bool isErrorAbout(const std::string& error, const std::vector<std::string>& words) {
    for (const char* opening : {"Invalid switch - ", "Too many parameters - "}) {
        std::string_view text(opening);
        // An error shorter than the opening compares unequal here, so the substr below always
        // starts within the text.
        if (error.compare(0, text.size(), text) != 0) continue;
        std::string word = error.substr(text.size());
        for (const std::string& candidate : words)
            if (candidate == word) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = splitArguments(line);
    DirParse parsed = parseDirArguments(words);
    // A refused line ends here; whatever options were gathered before the error are not looked at.
    if (!parsed.error.empty()) {
        require(isErrorAbout(parsed.error, words), "a refusal names the word at fault");
        return 0;
    }
    // switchesOf writes the target as a bare word, so one that began with a slash would be read
    // back as a switch.
    if (!parsed.options.target.empty())
        require(parsed.options.target.front() != '/', "a switch is never the target");
    // The words go straight to the parser without passing through splitArguments, so a target
    // holding a blank stays one word.
    DirParse again = parseDirArguments(switchesOf(parsed.options));
    require(again.error.empty(), "accepted options written back are accepted");
    require(sameOptions(again.options, parsed.options), "accepted options read back the same");
    return 0;
}
