#pragma once
// A host program running in a pseudo-terminal of its own: started with its arguments in its
// directory, its output read without blocking, its input written, its end waited for. The
// program and everything it started are ended when the HostProcess goes before they did.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::host {

struct HostCommand {
    std::filesystem::path program;       // the host file to run
    std::vector<std::string> arguments;  // after the program's own name
    std::filesystem::path directory;     // current for the program
    int input = -1;                      // standard input from this descriptor; -1: the terminal
    bool captureOutput = false;  // standard output kept apart from the terminal (readCaptured)
};

// Whether the host lets this process run the file (its execute permission).
bool hostMayExecute(const std::filesystem::path& program);

class HostProcess {
  public:
    // Starts the program on a terminal of `rows` by `columns`. Throws std::system_error when
    // the host cannot start it.
    HostProcess(const HostCommand& command, int rows, int columns);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // What the program wrote and nobody read yet; empty when nothing is waiting.
    std::string readAvailable();
    // What the program wrote to its standard output, when that is kept apart: what is waiting
    // now, without blocking.
    std::string readCaptured();
    // Writes every byte (input the program has not read waits in the terminal).
    void write(std::string_view bytes);
    // Sleeps until the program writes or `limit` passes.
    void waitForOutput(std::chrono::milliseconds limit);
    // The exit code once the program has ended (128 + the signal when a signal ended it).
    std::optional<int> exited();

  private:
    void reap(int options);

    int pid_ = -1;
    int master_ = -1;
    int captured_ = -1;  // the read end of the program's standard output, when kept apart
    std::optional<int> status_;
};

}  // namespace quorvex::host
