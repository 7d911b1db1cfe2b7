/*
 * Takes a typed command line apart in plain text steps, running nothing. Redirections can be
 * lifted out, a pipeline cut into commands, a command split into name and arguments, and the
 * arguments into words. Except for the command's name, each step follows double quotes with a
 * simple toggle, so an unclosed quote protects everything up to the end of its text.
 */
#include "machine/interpreter/command_line.h"

#include <algorithm>
#include <cctype>

namespace quorvex::interpreter {

namespace {
// A quote ends a target too, so that quotes pair up the same way in the command left.
bool endsRedirectionTarget(char character) {
    return isBlank(character) || character == '>' || character == '<' || character == '|' ||
           character == '"';
}

// Characters that end an internal command's name without a blank.
bool isNameDelimiter(char character) {
    return std::string_view(".\\;,=+/").find(character) != std::string_view::npos;
}

bool isDriveChange(std::string_view line) {
    return line.size() == 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':';
}
}  // namespace

// For "DIR >>OUT.TXT" the line left is "DIR ", with mode Append and target OUT.TXT. When a
// direction is given twice the last one wins, and a sign with nothing after it leaves an empty
// target.
SplitLine takeRedirection(std::string_view line) {
    SplitLine result;
    bool quoted = false;
    for (std::size_t index = 0; index < line.size(); ++index) {
        char character = line[index];
        if (character == '"') quoted = !quoted;
        if ((character != '>' && character != '<') || quoted) {
            result.line.push_back(character);
            continue;
        }
        bool input = character == '<';
        if (!input) result.redirection.mode = Redirection::Mode::Create;
        if (!input && index + 1 < line.size() && line[index + 1] == '>') {
            result.redirection.mode = Redirection::Mode::Append;
            ++index;
        }
        std::size_t start = index + 1;
        while (start < line.size() && isBlank(line[start])) ++start;
        std::size_t end = start;
        while (end < line.size() && !endsRedirectionTarget(line[end])) ++end;
        std::string target(line.substr(start, end - start));
        if (input) {
            result.input = std::move(target);
        } else {
            result.redirection.target = std::move(target);
        }
        // Steps back one because the loop adds one, so the character that ended the target is
        // looked at next; it may be another redirection sign or a quote.
        index = end - 1;
    }
    return result;
}

// Gives at least one command, even for an empty line, and keeps empty ones: "A||B" gives three.
// Quotes stay in the text for the later steps.
std::vector<std::string> splitPipeline(std::string_view line) {
    std::vector<std::string> commands(1);
    bool quoted = false;
    for (char character : line) {
        if (character == '"') quoted = !quoted;
        if (character == '|' && !quoted) {
            commands.emplace_back();
        } else {
            commands.back().push_back(character);
        }
    }
    return commands;
}

CommandWord splitCommandWord(std::string_view line, const std::vector<std::string>& internalNames) {
    CommandWord result;
    std::string text = trimmed(line);
    if (isDriveChange(text)) {
        result.name = upperCase(text);
        result.driveChange = true;
        return result;
    }
    std::size_t wordEnd = 0;
    while (wordEnd < text.size() && !isBlank(text[wordEnd]) && text[wordEnd] != '/') ++wordEnd;
    std::string word = upperCase(text.substr(0, wordEnd));
    // The word is in upper case by now, so the names must be too. CD\DOS matches CD and leaves
    // \DOS as its arguments, while CDX is no match because X cannot end a name.
    for (const std::string& name : internalNames) {
        if (word.compare(0, name.size(), name) != 0) continue;
        if (word.size() > name.size() && !isNameDelimiter(word[name.size()])) continue;
        result.name = name;
        result.arguments = text.substr(name.size());
        result.internal = true;
        return result;
    }
    // A name that is not internal keeps the case it was typed in.
    result.name = text.substr(0, wordEnd);
    result.arguments = text.substr(wordEnd);
    return result;
}

std::vector<std::string> splitArguments(std::string_view arguments) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    // Tests inWord, not the word's length, so a quoted empty string still counts as an argument.
    auto finishWord = [&] {
        if (inWord) words.push_back(word);
        word.clear();
        inWord = false;
    };
    for (char character : arguments) {
        if (character == '"') {
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if (!quoted && isBlank(character)) {
            finishWord();
            continue;
        }
        // An unquoted slash starts a new word without a blank: A/B gives A and /B, while "A/B" in
        // quotes stays whole.
        if (!quoted && character == '/' && inWord) finishWord();
        word.push_back(character);
        inWord = true;
    }
    finishWord();
    return words;
}

}  // namespace quorvex::interpreter
