#pragma once
// What the benchmarks share: a temporary tree; a front end that shows nothing and hands over
// given keys; whole processes timed with their own peak memory (ours: one interpreter line in
// a fresh Quorvex process; the host's: its tool, with no shell between); rounds that alternate the
// two and report the ratio's median and spread; and what /proc says of a running process.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/frontend.h"

namespace quorvex::bench {

using Clock = std::chrono::steady_clock;

// A wait for input the benchmark does not give: the run ends with it instead of waiting (or
// spinning) for ever.
struct NoInputLeft : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Shows nothing; hands over the given keys one at a time, noting when the program first
// waits for each one, so the time a key took is the span between two waits. With no key
// left, a wait for input throws NoInputLeft, or closes the front end when asked to.
class ScriptedKeys final : public Frontend {
  public:
    enum class WhenDone { Fail, Close };
    explicit ScriptedKeys(std::deque<std::string> keys = {}, WhenDone whenDone = WhenDone::Fail)
        : keys_(std::move(keys)), whenDone_(whenDone) {}

    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory& video, const pc::PointerView&) override;
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override;
    void tone(int, int) override {}
    void bell() override {}

    std::vector<Clock::time_point> waits;  // when each wait for a key began
    int presents = 0;                      // frames the machine asked to show

  private:
    std::string describeWait() const;

    std::deque<std::string> keys_;
    WhenDone whenDone_;
    pc::HostClock clock_;
    const pc::VideoMemory* shown_ = nullptr;  // the video memory last presented
    std::optional<std::int64_t> idleSince_;   // when the timed waits with no key left began
};

// Key-less: every wait for input ends the run with NoInputLeft.
using NullFrontend = ScriptedKeys;

// A key named on a command line: "ESC", "ENTER", "F1" to "F10", or one character.
std::string namedKey(const std::string& name);

// A new empty directory under the system's temporary one, named `prefix`-XXXXXX; ends the
// benchmark when none can be made.
std::filesystem::path makeTemporaryDirectory(const std::string& prefix = "quorvex-bench");

// The tree the searches run over: 1,000 directories of 100 files (each four bytes) under a new
// temporary directory; one file in ten of each ends in .txt.
constexpr int SearchTreeDirectories = 1000, SearchTreeFilesEach = 100;
std::filesystem::path makeSearchTree();

// One interpreter line (as /C gives it) on a fresh machine over `root` as C:, with the drives
// QUORVEX_DRIVES maps, in `directory` of C: when one is given.
void runLine(Frontend& frontend, const std::filesystem::path& root, const std::string& line,
             const std::string& directory = {});
void runLine(const std::filesystem::path& root, const std::string& line,
             const std::string& directory = {});

double secondsSince(Clock::time_point start);
inline double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The fastest of `runs` runs of `action`, in seconds.
double bestOf(int runs, const std::function<void()>& action);

// One whole process, timed from its start to its end.
struct Run {
    double seconds = 0;
    double peakMegabytes =
        0;  // its peak resident size, or the largest of the processes it waited for
};

// Whether a process's exit status other than 0 ends the benchmark (grep finding nothing says so
// with its status).
enum class ExitStatus { MustBeZero, Any };
// `argv` as a process of its own (the program found on PATH, no shell between), in
// `directory` when one is given, its output thrown away; ends the benchmark, naming the
// program, when it fails.
Run runProcess(const std::vector<std::string>& argv, const std::filesystem::path& directory = {},
               ExitStatus exitStatus = ExitStatus::MustBeZero);
// Processes one after the other, as a shell's `&&` runs them: their times added, the largest
// peak.
Run runInTurn(const std::vector<std::vector<std::string>>& commands);
// The same as runProcess, untimed: what a benchmark prepares.
void runHost(const std::vector<std::string>& argv);
// The paths of the entries of `directory`, sorted, as a shell's `directory/*` gives them.
std::vector<std::string> entriesOf(const std::filesystem::path& directory);
// A path in single quotes, for the few command lines a benchmark hands to a shell.
std::string quoted(const std::filesystem::path& path);
// mcopy of every entry of `directory` into the root of `image`, with `options` before the image.
std::vector<std::string> mcopyInto(const std::filesystem::path& image,
                                   const std::filesystem::path& directory,
                                   const std::vector<std::string>& options = {});
// One interpreter line in a fresh Quorvex process over `root` as C:, in `directory` of C:
// when one is given, with `keys` for whatever it asks (see namedKey).
Run runOurs(const std::filesystem::path& root, const std::string& line,
            const std::string& directory = {}, const std::vector<std::string>& keys = {});

// The rounds of a comparison: QUORVEX_BENCH_ROUNDS, or 5.
int rounds();

struct Spread {
    double median = 0, least = 0, most = 0;
};
Spread spreadOf(std::vector<double> values);

enum class Side { Ours, Host };

// Ours against a host tool, the two run in turn in each round (ours first), `prepare` (not
// timed) before every run.
struct Comparison {
    Spread ratio;                       // ours / host, round by round
    Spread ours;                        // seconds
    Spread host;                        // seconds
    double oursPeak = 0, hostPeak = 0;  // MB, the largest of the rounds
};
Comparison compare(const std::function<Run()>& ours, const std::function<Run()>& host,
                   const std::function<void(Side)>& prepare = {});

// One row: "name: what: ours 1.234 s, host 1.000 s, ratio 1.23 (1.20-1.30 over 5 rounds;
// goal <= 1); peak memory ours 12.3 MB, host 4.5 MB". A goal of 0 prints none.
void printRow(const std::string& bench, const std::string& what, const Comparison& comparison,
              const std::string& ours, const std::string& host, double goal);
// A memory row: ours against a host tool's peak, with the goal in MB (0: none).
void printMemoryRow(const std::string& bench, const std::string& what, double oursPeak,
                    double hostPeak, const std::string& host, double goalMegabytes);

// The peak memory of this process (RUSAGE_SELF) or of its waited-for children
// (RUSAGE_CHILDREN), in MB.
double peakMegabytes(int who);

double megabytes(long kilobytes);

// The load average of the last minute, for the record of how busy the machine was.
double loadAverage();

// User and system time of a running process, in seconds.
double cpuSeconds(pid_t pid);

// The peak resident size of a running process as /proc shows it ("12345 kB").
std::string peakMemory(pid_t pid);

}  // namespace quorvex::bench
