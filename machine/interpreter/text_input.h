#pragma once
// Standard input as lines of text, as the filters and COPY CON read it: redirected input to
// its end or its Ctrl+Z; the keyboard a typed line at a time, echoed, until Ctrl+Z or F6 and
// Enter.
#include <optional>
#include <string>

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

struct TextLine {
    std::string text;   // without its line end
    bool ended = true;  // false for the last line when no line end followed it
};

class TextInput {
  public:
    explicit TextInput(dos::Process& process) : process_(process) {}
    // The next line; none at the end.
    std::optional<TextLine> next();

  private:
    std::optional<TextLine> nextRedirected();
    std::optional<TextLine> nextTyped();

    dos::Process& process_;
    bool finished_ = false;
};

}  // namespace quorvex::interpreter
