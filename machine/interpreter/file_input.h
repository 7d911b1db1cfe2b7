#pragma once
// Standard input read from a file opened by "<", a piece at a time.
#include <optional>
#include <string>

#include "machine/standard_streams.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

class FileInput final : public InputSource {
  public:
    FileInput(dos::Process& process, int handle) : process_(process), handle_(handle) {}
    ~FileInput() override;
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;
    std::optional<char> read() override;

  private:
    dos::Process& process_;
    int handle_;          // the open file; -1 once it ended
    std::string buffer_;  // read ahead, not yet taken
    std::size_t taken_ = 0;
};

// Standard input from NUL: always at its end.
class NullInput final : public InputSource {
  public:
    std::optional<char> read() override { return std::nullopt; }
};

}  // namespace quorvex::interpreter
