#pragma once
// The bridge to the command interpreter named by COMSPEC (else "\COMMAND.COM"): "/C line",
// or an empty tail for the user to type commands until EXIT. Its output lands on the
// TextScreen from the shell's cursor.
#include <string_view>

namespace quorvex {
class Machine;
class TextScreen;

inline constexpr int CommandLineLimit = 124;

class CommandShell {
  public:
    CommandShell(Machine& machine, TextScreen& screen) : machine_(machine), screen_(screen) {}
    // The interpreter's exit code (the line's ERRORLEVEL). Fails with 5 for a line over 124
    // characters or an interpreter that cannot start.
    int run(std::string_view commandLine);

  private:
    Machine& machine_;
    TextScreen& screen_;
};

}  // namespace quorvex
