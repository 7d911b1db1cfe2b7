// FOR %V IN (set) DO command: the command once for each word of the set, a word with
// wildcards standing for the files it matches. A batch file writes %%V, which its expansion
// makes %V.
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/execute.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/matching_files.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
// It owns its strings, so the loop does not depend on the text it was parsed from.
struct ForCommand {
    std::string variable;  // "%V"
    std::vector<std::string> set;
    std::string command;  // with the variable in it
};

bool separates(char character) {
    return isBlank(character) || character == ',' || character == ';' || character == '=';
}

void skipSeparators(std::string_view& text) {
    while (!text.empty() && separates(text.front())) text.remove_prefix(1);
}

// The keyword (any case) and a separator after it.
bool takeKeyword(std::string_view& text, std::string_view keyword) {
    skipSeparators(text);
    if (text.size() <= keyword.size() ||
        !equalsIgnoringCase(text.substr(0, keyword.size()), keyword))
        return false;
    // The character after the keyword is checked but left in the text: "IN(" passes and keeps its
    // bracket for parseFor, while "INTO" is no IN.
    if (!separates(text[keyword.size()]) && text[keyword.size()] != '(') return false;
    text.remove_prefix(keyword.size());
    return true;
}

// "%F IN (A.TXT,*.C) DO TYPE %F" gives the variable %F, the set A.TXT and *.C, and the command
// "TYPE %F". An empty set is accepted and runs nothing; an empty command is refused.
std::optional<ForCommand> parseFor(std::string_view text) {
    ForCommand command;
    skipSeparators(text);
    if (text.size() < 2 || text[0] != '%' || text[1] == '%' || separates(text[1]))
        return std::nullopt;
    command.variable = std::string(text.substr(0, 2));
    text.remove_prefix(2);
    if (!takeKeyword(text, "IN")) return std::nullopt;
    skipSeparators(text);
    if (text.empty() || text.front() != '(') return std::nullopt;
    // The first closing bracket ends the set, so no word of it can hold one.
    std::size_t close = text.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view set = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    while (true) {
        skipSeparators(set);
        if (set.empty()) break;
        std::size_t end = 0;
        while (end < set.size() && !separates(set[end])) ++end;
        command.set.emplace_back(set.substr(0, end));
        set.remove_prefix(end);
    }
    if (!takeKeyword(text, "DO")) return std::nullopt;
    command.command = trimmed(text);
    if (command.command.empty()) return std::nullopt;
    return command;
}

// Compares exactly, so %f stays when the variable is %F. The index steps past the variable and the
// value goes straight to the result, so a value holding %F is not replaced again.
std::string replaced(std::string_view text, std::string_view variable, std::string_view value) {
    std::string result;
    for (std::size_t index = 0; index < text.size();) {
        if (text.substr(index, variable.size()) == variable) {
            result += value;
            index += variable.size();
        } else {
            result.push_back(text[index++]);
        }
    }
    return result;
}

void runOnce(Session& session, const ForCommand& command, const std::string& value) {
    std::string line = replaced(command.command, command.variable, value);
    if (session.echo == Echo::On)
        session.screen.write("\r\n" + promptText(session.process) + line + "\r\n");
    executeLine(session, line);
}
}  // namespace

void runFor(Session& session, std::string_view arguments) {
    std::optional<ForCommand> command = parseFor(arguments);
    if (!command) {
        complain(session, "Syntax error");
        return;
    }
    // This stands before the guard below: a refused inner FOR must not clear the flag of the outer
    // one still running.
    if (session.inFor) {
        complain(session, "FOR cannot be nested");
        return;
    }
    // Clears the flag on each way out, the early returns and exceptions included; left set, it
    // would have every later FOR refused.
    struct Leave {
        Session& session;
        ~Leave() { session.inFor = false; }
    } leave{session};
    session.inFor = true;
    for (const std::string& word : command->set) {
        if (!dos::hasWildcards(word)) {
            runOnce(session, *command, word);
            continue;
        }
        // The names are all gathered before the first command runs, so files the command makes or
        // deletes do not change the list. A pattern without matches runs nothing.
        std::vector<std::string> names;
        // Only the search is guarded: a Failure from the command itself is not swallowed here.
        try {
            names = matchingFiles(session.process.dos(), word);
        } catch (const Failure&) {
            // A directory not there matches nothing.
        }
        for (const std::string& name : names) {
            runOnce(session, *command, name);
            if (session.exitRequested) return;
        }
        if (session.exitRequested) return;
    }
}

}  // namespace quorvex::interpreter
