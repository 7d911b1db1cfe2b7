#pragma once
// A program's standard output and standard input, as the interpreter's redirection sets them
// for the command it runs: the screen and the keyboard unless redirected.
#include <optional>
#include <string_view>

namespace quorvex {

// Where redirected output goes (a file, or nowhere for NUL).
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view text) = 0;
};

// Where redirected input comes from: one character at a time, nothing at its end.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual std::optional<char> read() = 0;
};

}  // namespace quorvex
