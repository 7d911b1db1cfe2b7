#pragma once
// COPY A+B+C [destination]: the sources one after another into one file, and COPY CON
// [destination]: the lines typed until Ctrl+Z or F6.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::interpreter {

struct Session;

struct JoinCommand {
    std::vector<std::string> sources;  // each may be a pattern; "CON" is standard input
    std::string destination;           // none: the first source
    bool binary = false;               // /B: whole files; else each source ends at a Ctrl+Z
    bool replaceAll = false;           // /Y
};

// COPY's arguments as a join, when the sources are joined with + or are CON; none otherwise.
// A "+" may stand alone or touch either name. Too many names is given as "Too many
// parameters - NAME" in `refusal`.
std::optional<JoinCommand> parseJoin(std::string_view arguments, std::string& refusal);

void runJoin(Session& session, const JoinCommand& command);

}  // namespace quorvex::interpreter
