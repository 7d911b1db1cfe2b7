// SORT: the lines of standard input (or of a file) in order, /R reversed, /+n from column n.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/interpreter/command_line.h"
#include "machine/programs/text/collation.h"
#include "machine/programs/text/text_files.h"
#include "machine/programs/text/text_programs.h"

namespace quorvex::programs {

namespace {
// Reads all the lines, pairs each with a collation key taken from the chosen column on, sorts the
// pairs by key and writes the texts back unchanged. Nothing is written until the whole input has
// been read. Errors in the command or the file end it with 1.
struct SortCommand {
    bool reversed = false;
    std::size_t column = 1;  // /+n: compared from this column on
    std::string file;        // none: standard input
};

std::optional<SortCommand> parseSort(dos::Process& process, std::string_view tail) {
    SortCommand command;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        if (word.empty()) continue;
        if (word.front() != '/') {
            if (!command.file.empty()) {
                process.teletype().write("Too many parameters - " + word + "\r\n");
                return std::nullopt;
            }
            command.file = word;
            continue;
        }
        if (equalsIgnoringCase(word, "/R")) {
            command.reversed = true;
            continue;
        }
        // Starts at 0 so that a number too large for the type, which from_chars leaves unstored,
        // is refused just as /+0 is.
        std::size_t column = 0;
        const char* end = word.data() + word.size();
        if (word.size() > 2 && word[1] == '+' &&
            std::from_chars(word.data() + 2, end, column).ptr == end && column > 0) {
            command.column = column;
            continue;
        }
        process.teletype().write("Invalid switch - " + word + "\r\n");
        return std::nullopt;
    }
    return command;
}

struct SortedLine {
    std::string key;
    std::string text;
};
}  // namespace

int sortMain(dos::Process& process, std::string_view commandTail) {
    std::optional<SortCommand> command = parseSort(process, commandTail);
    if (!command) return 1;
    std::vector<std::string> lines;
    try {
        lines = allLines(process, command->file);
    } catch (const Failure& failure) {
        reportFileFailure(process, failure.code(), command->file);
        return 1;
    }
    std::vector<SortedLine> sorted;
    sorted.reserve(lines.size());
    for (std::string& line : lines) {
        // A line shorter than the column gets an empty key and sorts before the longer ones;
        // without the min, substr would throw. With /+3, "abcd" is compared as "cd" and "ab" as
        // nothing.
        std::string_view from =
            std::string_view(line).substr(std::min(command->column - 1, line.size()));
        // The key must come first: braces are evaluated left to right, and `from` looks into the
        // line that is then moved away.
        sorted.push_back({collationKey(from), std::move(line)});
        process.keepAlive();
    }
    // Lines with equal keys keep their input order, also with /R, because the operands are
    // swapped. Negating the result instead would call equal keys smaller than each other, which
    // the sort does not allow.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const SortedLine& a, const SortedLine& b) {
        return command->reversed ? b.key < a.key : a.key < b.key;
    });
    for (const SortedLine& line : sorted) process.writeOutput(line.text + "\r\n");
    return 0;
}

}  // namespace quorvex::programs
