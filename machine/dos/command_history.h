#pragma once
// The lines typed at the interpreter's prompts since the machine started, kept by the machine
// as a resident line editor keeps them, for the line editor's Up and Down and its template.
#include <cstddef>
#include <string>
#include <vector>

namespace quorvex::dos {

class CommandHistory {
  public:
    static constexpr std::size_t MostLines = 64;
    // Empty lines and a repeat of the line before are not kept; every line becomes the last.
    void add(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }
    // The line typed last, empty ones too: what F1 and F3 copy from.
    const std::string& last() const { return last_; }

  private:
    std::vector<std::string> lines_;  // the oldest first
    std::string last_;
};

}  // namespace quorvex::dos
