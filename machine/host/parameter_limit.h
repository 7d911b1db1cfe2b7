#pragma once
// Keeps the parameters of a terminal's control sequences within what libvterm holds: it keeps
// at most 16 parameters of a CSI and overruns its own table past that, so a program printing
// "ESC [ ;;;;...;m" would corrupt the terminal's memory. Bytes stream through in pieces; the
// excess parameters of a sequence are dropped and the rest passes unchanged.
#include <string>
#include <string_view>

namespace quorvex::host {

class ParameterLimit {
  public:
    static constexpr int MostParameters = 16;

    // The bytes to give the terminal for the next piece of a program's output.
    std::string filter(std::string_view bytes);

  private:
    enum class State { Text, Escape, Parameters };
    State state_ = State::Text;
    int separators_ = 0;  // ';' and ':' seen in the sequence's parameters so far
};

}  // namespace quorvex::host
