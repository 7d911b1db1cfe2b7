#pragma once
// Reading a command line at the prompt: typed characters echo through the teletype and go in
// at the cursor (Insert switches to typing over); Left, Right, Home and End move, Backspace and
// Delete take a character out, Up and Down step through the lines typed before, F1 copies one
// character of the last line typed from where the cursor stands and F3 the rest of it, Tab
// completes a file name (again: the next name), Esc starts the line again, Enter ends it.
#include <string>

#include "machine/dos/command_history.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

inline constexpr std::size_t CommandLineLength = 127;

using dos::CommandHistory;

std::string readCommandLine(dos::Process& process, CommandHistory& history);
// With no lines before it.
std::string readCommandLine(dos::Process& process);

}  // namespace quorvex::interpreter
