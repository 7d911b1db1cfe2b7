#pragma once
// Taking a typed command line apart: redirection, the command word (which may run
// straight into its arguments, as in "CD.." or "DIR/W"), and argument words.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ascii.h"

namespace quorvex::interpreter {

struct Redirection {
    enum class Mode { None, Create, Append };
    Mode mode = Mode::None;  // ">" creates or truncates, ">>" appends
    std::string target;      // the file named after the sign
};

struct SplitLine {
    std::string line;                  // the command with the redirection taken out
    Redirection redirection;           // where its output goes
    std::optional<std::string> input;  // the file named after "<": its standard input
};

// Takes "> FILE", ">> FILE" and "< FILE" out of the line (outside double quotes); the last
// of each kind counts.
SplitLine takeRedirection(std::string_view line);

// The commands of "A | B | C", each with its own redirection still in it; one command for a
// line without a pipe. A "|" inside double quotes is text.
std::vector<std::string> splitPipeline(std::string_view line);

struct CommandWord {
    std::string name;          // internal command in capitals ("DIR"), or the program as typed
    std::string arguments;     // the rest of the line, as typed
    bool internal = false;     // `name` is one of `internalNames`
    bool driveChange = false;  // the line is only "X:"
};

// `internalNames` in capitals. An internal name counts when the word is the name itself or
// the name followed by one of . \ ; , = + / (so "CDROM" is a program, "CD\" is CD).
CommandWord splitCommandWord(std::string_view line, const std::vector<std::string>& internalNames);

// Words separated by blanks; a switch starts a new word even without a blank before it
// ("*.TXT/W/P" gives "*.TXT", "/W", "/P"); double quotes group blanks and are dropped.
std::vector<std::string> splitArguments(std::string_view arguments);

}  // namespace quorvex::interpreter
