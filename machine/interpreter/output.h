#pragma once
// Where a command's output goes: standard output (the screen through the BIOS teletype unless
// the interpreter itself was redirected), or a file opened by redirection. Text uses CR LF line
// ends either way. Each write is a keep-alive, so a long listing shows as it runs and Ctrl+C stops
// it.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "machine/dos/file.h"
#include "machine/dos/pending_file.h"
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

// Collects the text and writes it to a file in large pieces. A file's new content is written
// aside and takes the file's name only when finished, so a failure or a kill on the way leaves
// the old file whole; text added to the end of a file is taken back off on a failure. Once a
// write failed, every later write and finish throw that failure again: nothing more is written.
class FileOutput final : public Output {
  public:
    // The new content of a file, named over the old one (or made) by finish().
    FileOutput(dos::Process& process, std::unique_ptr<dos::PendingFile> content);
    // Text added at the end of an existing file.
    FileOutput(dos::Process& process, dos::File appended);
    // Unfinished (the command ended by a failure of its own), what was written is finished
    // all the same, as the command left it; a failure of the output leaves the old file.
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    void write(std::string_view text) override;
    Destination destination() const override { return Destination::File; }
    // Writes what is waiting and names or closes the file; a failure is thrown from here.
    void finish();
    // Whether writing to the file failed (the failure is the output's, not the command's).
    bool failed() const { return failure_ != nullptr; }

  private:
    void flush();
    void rethrowFailure() const;
    // Keeps the failure, takes back what was added, drops the unnamed content.
    void fail();

    dos::Process& process_;
    std::unique_ptr<dos::PendingFile> content_;  // a new content, while unnamed
    dos::File appended_;                         // or the file written at its end
    std::uint64_t appendedFrom_ = 0;             // that file's length before
    bool finished_ = false;
    std::exception_ptr failure_;  // the write's failure, once one failed
    std::string buffer_;          // text not yet written
};

}  // namespace quorvex::interpreter
