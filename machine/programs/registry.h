#pragma once
// The stand-in programs: the files of the system drive Z:, each a built-in program.
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {
class Machine;

using ProgramMain = int (*)(Machine& machine, std::string_view commandTail);

struct Program {
    std::string fileName;  // as listed on Z:, e.g. "COMMAND.COM"
    ProgramMain main;
};

const std::vector<Program>& standInPrograms();
const Program* findStandInProgram(std::string_view fileName);  // case-insensitive

}  // namespace quorvex
