#pragma once
// What the benchmarks share: a temporary tree, a machine that runs one interpreter line with
// nothing shown, best-of-runs timing, host tools run to completion, a child process whose
// peak memory is its own, and what /proc says of a running process.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "machine/frontend.h"

namespace quorvex::bench {

using Clock = std::chrono::steady_clock;

// Shows nothing and has no input: the cost measured is the interpreter's and the machine's.
class NullFrontend final : public Frontend {
  public:
    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory&, const pc::PointerView&) override { ++presents; }
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t>) override {
        return std::nullopt;
    }
    void tone(int, int) override {}
    void bell() override {}
    int presents = 0;  // frames the machine asked to show

  private:
    pc::HostClock clock_;
};

// A new empty directory under the system's temporary one, named `prefix`-XXXXXX; ends the
// benchmark when none can be made.
std::filesystem::path makeTemporaryDirectory(const std::string& prefix = "quorvex-bench");

// One interpreter line (as /C gives it) on a fresh machine over `root` as C:, in `directory`
// of C: when one is given.
void runLine(Frontend& frontend, const std::filesystem::path& root, const std::string& line,
             const std::string& directory = {});
void runLine(const std::filesystem::path& root, const std::string& line,
             const std::string& directory = {});

double secondsSince(Clock::time_point start);

// The fastest of `runs` runs of `action`, in seconds.
double bestOf(int runs, const std::function<void()>& action);

// A host command line through the shell; ends the benchmark when it fails.
void runHost(const std::string& command);

// Runs `work` in a child process and returns the child's peak memory in MB; ends the
// benchmark, naming `what`, when the child fails.
double peakOfChild(const std::function<void()>& work, const std::string& what);

// The peak memory of this process (RUSAGE_SELF) or of its waited-for children
// (RUSAGE_CHILDREN), in MB.
double peakMegabytes(int who);

double megabytes(long kilobytes);

// User and system time of a running process, in seconds.
double cpuSeconds(pid_t pid);

// The peak resident size of a running process as /proc shows it ("12345 kB").
std::string peakMemory(pid_t pid);

}  // namespace quorvex::bench
