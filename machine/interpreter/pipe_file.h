#pragma once
// What one side of a pipe writes and the next side reads: a host temporary file with no name
// (gone with its last handle, so nothing is left behind by a break or a kill), written whole
// before the reader starts on it.
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "machine/interpreter/output.h"
#include "machine/standard_streams.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

// Thrown when the host has no room or no place for the file between two commands.
struct PipeFileError {};

class PipeFile final : public Output, public InputSource {
  public:
    explicit PipeFile(dos::Process& process);
    void write(std::string_view text) override;
    Destination destination() const override { return Destination::File; }
    // From the start of what was written; reading ends the writing.
    std::optional<char> read() override;

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    dos::Process& process_;
    std::unique_ptr<std::FILE, Closer> file_;
    bool reading_ = false;
};

}  // namespace quorvex::interpreter
