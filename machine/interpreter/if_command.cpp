// IF: a command run or not on a condition of the batch file's world: ERRORLEVEL n, two texts
// that are equal, EXIST name (wildcards allowed); NOT turns the condition round.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/execute.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
bool blank(char character) {
    return character == ' ' || character == '\t' || character == ',' || character == ';';
}

void skipBlanks(std::string_view& text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
}

// The next word up to a blank; the text goes on after it.
std::string_view takeWord(std::string_view& text) {
    skipBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && !blank(text[end])) ++end;
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// Takes `keyword` (any case) when it is the next word.
bool takeKeyword(std::string_view& text, std::string_view keyword) {
    std::string_view rest = text;
    if (!equalsIgnoringCase(takeWord(rest), keyword)) return false;
    text = rest;
    return true;
}

bool anyFileMatches(const dos::Dos& dos, const std::string& name) {
    try {
        if (!dos::hasWildcards(name)) {
            auto entry = dos.stat(name);
            return entry && !entry->attributes.directory;
        }
        std::string directory = directoryPart(name);
        std::string_view pattern = lastPart(name);
        for (const dos::DirectoryEntry& entry :
             dos.listDirectory(directory.empty() ? "." : directory))
            if (!entry.attributes.directory && dos::matchesPattern(pattern, entry.name))
                return true;
    } catch (const Failure&) {
        // A drive that is not ready, a path that is not there: nothing exists there.
    }
    return false;
}

// The condition at the start of `text`, which is left at the command; none when it is no
// condition at all.
std::optional<bool> takeCondition(Session& session, std::string_view& text) {
    if (takeKeyword(text, "ERRORLEVEL")) {
        std::string_view number = takeWord(text);
        int level = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), level);
        if (number.empty() || error != std::errc{} || end != number.data() + number.size())
            return std::nullopt;
        return session.errorLevel >= level;
    }
    if (takeKeyword(text, "EXIST")) {
        std::string_view name = takeWord(text);
        if (name.empty()) return std::nullopt;
        return anyFileMatches(session.process.dos(), std::string(name));
    }
    // string1==string2, compared exactly; either side may be empty ("%1"=="" is the usual
    // form, but %1== works too).
    std::size_t equals = text.find("==");
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view left = text.substr(0, equals);
    skipBlanks(left);
    while (!left.empty() && blank(left.back())) left.remove_suffix(1);
    for (char character : left)
        if (blank(character)) return std::nullopt;
    text.remove_prefix(equals + 2);
    std::string_view right = takeWord(text);
    return left == right;
}
}  // namespace

void runIf(Session& session, std::string_view arguments) {
    std::string_view text = arguments;
    bool negated = takeKeyword(text, "NOT");
    std::optional<bool> holds = takeCondition(session, text);
    skipBlanks(text);
    if (!holds || text.empty()) {
        complain(session, "Syntax error");
        return;
    }
    if (*holds != negated) executeLine(session, text);
}

}  // namespace quorvex::interpreter
