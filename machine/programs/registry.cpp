#include "machine/programs/registry.h"

#include <cctype>

#include "machine/interpreter/interpreter.h"

namespace quorvex {

namespace {
bool sameName(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t index = 0; index < left.size(); ++index) {
        if (std::toupper(static_cast<unsigned char>(left[index])) !=
            std::toupper(static_cast<unsigned char>(right[index])))
            return false;
    }
    return true;
}
}  // namespace

const std::vector<Program>& standInPrograms() {
    static const std::vector<Program> programs = {
        {"COMMAND.COM", commandInterpreterMain},
    };
    return programs;
}

const Program* findStandInProgram(std::string_view fileName) {
    for (const Program& program : standInPrograms())
        if (sameName(program.fileName, fileName)) return &program;
    return nullptr;
}

}  // namespace quorvex
