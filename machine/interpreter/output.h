#pragma once
// Where a command's output goes: standard output (the screen through the BIOS teletype unless
// the interpreter itself was redirected), or a file opened by redirection. Text uses CR LF line
// ends either way. Each write is a keep-alive, so a long listing shows as it runs and Ctrl+C stops
// it.
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/standard_streams.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

enum class Destination { Screen, File };

class Output : public OutputSink {
  public:
    virtual Destination destination() const = 0;
    void line(std::string_view text);  // the text and CR LF
};

class ScreenOutput final : public Output {
  public:
    explicit ScreenOutput(dos::Process& process) : process_(process) {}
    void write(std::string_view text) override;
    // A file when the interpreter itself runs with its output redirected.
    Destination destination() const override;

  private:
    dos::Process& process_;
};

// Standard output, NUL: takes everything and keeps nothing.
class NullOutput final : public Output {
  public:
    void write(std::string_view) override {}
    Destination destination() const override { return Destination::File; }
};

// Collects the text and writes it to a DOS file handle in large pieces.
class FileOutput final : public Output {
  public:
    FileOutput(dos::Process& process, int handle) : process_(process), handle_(handle) {}
    ~FileOutput() override;
    void write(std::string_view text) override;
    Destination destination() const override { return Destination::File; }
    // Writes what is waiting and closes the file; a write failure is thrown from here.
    void finish();

  private:
    void flush();

    dos::Process& process_;
    int handle_;          // the open file; -1 once closed
    std::string buffer_;  // text not yet written
};

}  // namespace quorvex::interpreter
