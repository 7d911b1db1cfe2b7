#pragma once
// HELP: the interpreter's commands and the system drive's programs, a line each, and with a
// name the form and switches of that one.
#include <string>
#include <vector>

namespace quorvex::interpreter {

struct HelpTopic {
    std::vector<std::string> names;  // the command's names, the first one listed
    std::string summary;             // what it does, one line
    std::vector<std::string> usage;  // its form and switches, a line each
};

// The internal commands first, then the programs, each in name order.
const std::vector<HelpTopic>& helpTopics();
// The topic of a name (any case), or null.
const HelpTopic* findHelpTopic(std::string_view name);

}  // namespace quorvex::interpreter
