// A batch line expanded and taken apart as the interpreter does: the redirection, the command
// word and the argument words keep every character they were given, in order, and an escaped
// line expands back to itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "machine/ascii.h"
#include "machine/interpreter/batch_expansion.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/internal_commands.h"

namespace {

using namespace quorvex::interpreter;
using quorvex::isBlank;
using quorvex::trimmed;
using quorvex::upperCase;
using quorvex::fuzz::FuzzInput;
using quorvex::fuzz::require;

// %NAME% gives the name back in brackets, so what was replaced can be told.
class NamedVariables final : public BatchVariables {
  public:
    // The answer is as long as the reference it replaces: %AB% and [AB] are both four characters.
    // A variable therefore does not lengthen the line, which the size bound in checkExpansion
    // relies on.
    std::string value(std::string_view name) const override {
        return "[" + std::string(name) + "]";
    }
};

// `part`'s characters appear in `whole` in the same order.
bool isSubsequence(std::string_view part, std::string_view whole) {
    // Each character of `part` takes its earliest match, which is enough to decide the question.
    // With "ac" in "abc", `at` goes to 1 on the a, stays on the b and reaches 2 on the c. An empty
    // `part` is always found.
    std::size_t at = 0;
    for (char character : whole)
        if (at < part.size() && part[at] == character) ++at;
    return at == part.size();
}

// Whether the line holds the sign outside double quotes.
bool hasUnquoted(std::string_view line, char sign) {
    // A quote that is never closed holds to the end of the line, so signs after it do not count.
    // In a">"b>c the first > is passed over and the second is found.
    bool quoted = false;
    for (char character : line) {
        if (character == '"') quoted = !quoted;
        if (character == sign && !quoted) return true;
    }
    return false;
}

bool hasUnquotedRedirection(std::string_view line) {
    return hasUnquoted(line, '>') || hasUnquoted(line, '<');
}

// What the argument words hold between them: the text without its quotes and without the
// blanks outside quotes.
std::string wordCharacters(std::string_view arguments) {
    // The quote state is kept across words, so a blank survives only between quotes: a "b c"d
    // gives ab cd.
    std::string kept;
    bool quoted = false;
    for (char character : arguments) {
        if (character == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && isBlank(character)) continue;
        kept.push_back(character);
    }
    return kept;
}

// Doubling each % makes it stand for itself: 50% becomes 50%%, which must expand to 50% again.
std::string escaped(std::string_view text) {
    std::string result;
    for (char character : text) {
        result.push_back(character);
        if (character == '%') result.push_back('%');
    }
    return result;
}

// The same parameters and shift serve both expansions, so the escaped line shows that text like %1
// or %NAME% is left unreplaced once its signs are doubled.
void checkExpansion(std::string_view line, const std::vector<std::string>& parameters,
                    std::size_t shift) {
    NamedVariables variables;
    require(expandBatchLine(escaped(line), parameters, shift, variables) == line,
            "an escaped line expands to itself");
    std::string expanded = expandBatchLine(line, parameters, shift, variables);
    if (line.find('%') == std::string_view::npos)
        require(expanded == line, "a line without % is left alone");
    // A parameter reference such as %1 takes at least two characters and gives at most the longest
    // parameter, so line length times that length is a generous limit. The floor of 2 keeps the
    // limit from falling to zero when there are no parameters or only empty ones.
    std::size_t longestParameter = 2;
    for (const std::string& parameter : parameters)
        longestParameter = std::max(longestParameter, parameter.size());
    require(expanded.size() <= line.size() * longestParameter, "expansion stays bounded");
}

// Follows a line through takeRedirection, splitCommandWord and splitArguments in that order,
// testing each result before the next step uses it.
void checkSplit(std::string_view line) {
    SplitLine split = takeRedirection(line);
    require(isSubsequence(split.line, line), "the command keeps the line's characters in order");
    require(!hasUnquotedRedirection(split.line), "no redirection is left in the command");
    // Comparing the two truth values tests both directions: a sign outside quotes must give a
    // redirection, and a line without one must not.
    require((split.redirection.mode == Redirection::Mode::None) == !hasUnquoted(line, '>'),
            "an output redirection is found exactly when there is one");
    require(split.input.has_value() == hasUnquoted(line, '<'),
            "an input redirection is found exactly when there is one");
    // With no input redirection the fallback is an empty string, whose inner loop tests nothing.
    // An empty target passes for the same reason.
    for (const std::string& target : {split.redirection.target, split.input.value_or("")})
        for (char character : target)
            require(!isBlank(character) && character != '>' && character != '<' && character != '|',
                    "a redirection target is one word");

    // splitCommandWord gets the untrimmed line, yet its parts are held against the trimmed one, so
    // outer blanks must not turn up in the name or the arguments.
    std::string command = trimmed(split.line);
    CommandWord word = splitCommandWord(split.line, internalCommandNames());
    if (word.driveChange) {
        require(command.size() == 2 && command[1] == ':', "a drive change is X: alone");
        return;
    }
    if (word.internal) {
        bool known = false;
        for (const std::string& name : internalCommandNames()) known = known || name == word.name;
        require(known, "an internal command is one of the table");
        // The table's name is matched without regard to case, while the arguments must stay as
        // typed, leading blank included: "dir /w" gives DIR and " /w". The name is compared first
        // because the second substr would throw if the command were shorter than the name.
        require(upperCase(command.substr(0, word.name.size())) == word.name &&
                    word.arguments == command.substr(word.name.size()),
                "an internal command's arguments are the rest of the line");
    } else {
        // Unlike an internal command, a program's name is compared exactly, so its case must be
        // kept too.
        require(word.name + word.arguments == command,
                "a program's name and arguments are the whole line");
    }

    // Only the characters are compared, not where one word ends and the next begins, since joining
    // the words loses that.
    std::vector<std::string> words = splitArguments(word.arguments);
    std::string joined;
    for (const std::string& argument : words) joined += argument;
    require(joined == wordCharacters(word.arguments), "the words keep every character");
}

}  // namespace

// The input is read in a fixed order: the shift, the number of parameters, the parameters up to a
// newline each, then the line. Changing that order changes what any saved input means.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    std::size_t shift = input.choice(4);
    std::vector<std::string> parameters;
    for (std::size_t count = input.choice(6); count > 0; --count)
        parameters.emplace_back(input.textUntil('\n'));
    std::string_view line = input.rest();

    checkExpansion(line, parameters, shift);
    checkSplit(line);
    NamedVariables variables;
    // Expansion can bring in quotes and redirection signs from the parameters, so the result is
    // split as a line of its own. The temporary string lives until the call returns, which keeps
    // the view of it valid.
    checkSplit(expandBatchLine(line, parameters, shift, variables));
    return 0;
}
