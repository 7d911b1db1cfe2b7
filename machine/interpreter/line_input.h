#pragma once
// Reading a command line at the prompt: typed characters echo through the teletype and go in
// at the cursor (Insert switches to typing over); Left, Right, Home and End move, Backspace and
// Delete take a character out, Up and Down step through the lines typed before, Esc starts the
// line again, Enter ends it.
#include <string>
#include <vector>

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

inline constexpr std::size_t CommandLineLength = 127;

// The lines typed at one interpreter's prompt, the oldest first.
class CommandHistory {
  public:
    static constexpr std::size_t MostLines = 64;
    // Empty lines and a repeat of the line before are not kept.
    void add(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

std::string readCommandLine(dos::Process& process, CommandHistory& history);
// With no lines before it.
std::string readCommandLine(dos::Process& process);

}  // namespace quorvex::interpreter
