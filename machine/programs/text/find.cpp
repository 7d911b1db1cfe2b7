// FIND: the lines of files or of standard input that hold a text (or do not, with /V);
// ERRORLEVEL 0 when a line was found, 1 when none was, 2 after an error.
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/programs/text/text_files.h"
#include "machine/programs/text/text_programs.h"

namespace quorvex::programs {

namespace {
constexpr int Found = 0, NoneFound = 1, Trouble = 2;

struct FindCommand {
    bool without = false;  // /V: the lines that do not hold the text
    bool count = false;    // /C: only how many lines
    bool numbers = false;  // /N: each line after its number in brackets
    bool anyCase = false;  // /I
    std::optional<std::string> text;
    std::vector<std::string> files;
};

// The quoted text: "" inside it stands for one quote. `at` is on the opening quote.
std::string quotedText(std::string_view tail, std::size_t& at) {
    std::string text;
    for (++at; at < tail.size(); ++at) {
        if (tail[at] != '"') {
            text.push_back(tail[at]);
        } else if (at + 1 < tail.size() && tail[at + 1] == '"') {
            text.push_back('"');
            ++at;
        } else {
            ++at;
            break;
        }
    }
    return text;
}

// Nothing, with the message shown, for a tail it cannot take.
std::optional<FindCommand> parseFind(dos::Process& process, std::string_view tail) {
    FindCommand command;
    std::size_t at = 0;
    while (at < tail.size()) {
        if (isBlank(tail[at])) {
            ++at;
            continue;
        }
        if (tail[at] == '"' && !command.text) {
            command.text = quotedText(tail, at);
            continue;
        }
        std::size_t end = at + 1;
        while (end < tail.size() && !isBlank(tail[end]) && tail[end] != '/' && tail[end] != '"')
            ++end;
        std::string word(tail.substr(at, end - at));
        at = end;
        if (word.front() != '/') {
            if (!command.text) break;  // the text must come first, in quotes
            command.files.push_back(word);
            continue;
        }
        std::string name = upperCase(word);
        if (name == "/V") {
            command.without = true;
        } else if (name == "/C") {
            command.count = true;
        } else if (name == "/N") {
            command.numbers = true;
        } else if (name == "/I") {
            command.anyCase = true;
        } else {
            process.teletype().write("FIND: Invalid switch\r\n");
            return std::nullopt;
        }
    }
    if (!command.text) {
        process.teletype().write("FIND: Parameter format not correct\r\n");
        return std::nullopt;
    }
    return command;
}

class Finder {
  public:
    Finder(dos::Process& process, const FindCommand& command)
        : process_(process), command_(command) {
        wanted_ = command.anyCase ? upperCase(*command.text) : *command.text;
    }

    // The lines of one input; how many were shown (or counted).
    int search(interpreter::TextInput& input) {
        int matched = 0, number = 0;
        while (auto line = input.next()) {
            ++number;
            std::string text = command_.anyCase ? upperCase(line->text) : line->text;
            bool holds = text.find(wanted_) != std::string::npos;
            if (holds == command_.without) continue;
            ++matched;
            if (command_.count) continue;
            std::string shown =
                command_.numbers ? "[" + std::to_string(number) + "]" + line->text : line->text;
            process_.writeOutput(shown + "\r\n");
        }
        return matched;
    }

    // A file's header, its lines or count.
    int searchFile(const std::string& file, interpreter::TextInput& input) {
        std::string header = "\r\n---------- " + upperCase(file);
        if (!command_.count) process_.writeOutput(header + "\r\n");
        int matched = search(input);
        if (command_.count) process_.writeOutput(header + ": " + std::to_string(matched) + "\r\n");
        return matched;
    }

  private:
    dos::Process& process_;
    const FindCommand& command_;
    std::string wanted_;
};
}  // namespace

int findMain(dos::Process& process, std::string_view commandTail) {
    std::optional<FindCommand> command = parseFind(process, commandTail);
    if (!command) return Trouble;
    Finder finder(process, *command);
    int matched = 0;
    if (command->files.empty()) {
        interpreter::TextInput input(process);
        matched = finder.search(input);
        if (command->count) process.writeOutput(std::to_string(matched) + "\r\n");
        return matched > 0 ? Found : NoneFound;
    }
    bool trouble = false;
    for (const std::string& typed : command->files) {
        try {
            std::vector<std::string> files = typedFiles(process.dos(), typed);
            if (files.empty()) throw Failure(FailureCode::FileNotFound);
            for (const std::string& file : files) {
                readFromFile(process, file, [&](interpreter::TextInput& input) {
                    matched += finder.searchFile(file, input);
                });
            }
        } catch (const Failure& failure) {
            reportFileFailure(process, failure.code(), typed);
            trouble = true;
        }
    }
    if (trouble) return Trouble;
    return matched > 0 ? Found : NoneFound;
}

}  // namespace quorvex::programs
