#pragma once
// Reading a command line at the prompt: typed characters echo through the teletype,
// Backspace takes the last one back, Esc starts the line again, Enter ends it.
#include <string>

namespace quorvex {
class Machine;
}

namespace quorvex::interpreter {

inline constexpr std::size_t CommandLineLength = 127;

std::string readCommandLine(Machine& machine);

}  // namespace quorvex::interpreter
