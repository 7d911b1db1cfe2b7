// What an idle Quorvex costs: the real binary in a pseudo-terminal, left alone at the drive
// screen and then at a file panel, its CPU time and its wake-ups (the times any of its
// threads was switched back in, voluntary or not) read from /proc over ten seconds, after a
// few seconds to settle. The goal is no wake-up at all and 0.00% of one core in both places.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "support.h"

namespace {

using quorvex::bench::Clock;
using quorvex::bench::cpuSeconds;
using quorvex::bench::peakMemory;
constexpr auto IdleSpan = std::chrono::seconds(10);
constexpr auto LookEvery = std::chrono::milliseconds(100);
// Left alone this long before the measure: an audio device opened for the last tone closes
// a few seconds after it.
constexpr auto SettleSpan = std::chrono::seconds(5);
constexpr auto StateLimit = std::chrono::seconds(60);

struct Program {
    pid_t pid = -1;      // the running binary
    int master = -1;     // its terminal
    std::string output;  // everything it wrote
};

Program start(const std::filesystem::path& directory) {
    winsize size{};
    size.ws_row = 60;
    size.ws_col = 80;
    Program program;
    program.pid = forkpty(&program.master, nullptr, nullptr, &size);
    if (program.pid < 0) throw std::runtime_error("forkpty failed");
    if (program.pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("QUORVEX_DRIVES");
        execl(QUORVEX_BINARY, QUORVEX_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return program;
}

// Reads what the program writes for up to `span`, or until `marker` shows up after `from`.
bool drain(Program& program, Clock::duration span, const std::string& marker = "",
           std::size_t from = 0) {
    auto deadline = Clock::now() + span;
    while (Clock::now() < deadline) {
        if (!marker.empty() && program.output.find(marker, from) != std::string::npos) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd terminal{program.master, POLLIN, 0};
        if (poll(&terminal, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        char bytes[8192];
        ssize_t count = read(program.master, bytes, sizeof bytes);
        if (count <= 0) return false;
        program.output.append(bytes, static_cast<std::size_t>(count));
    }
    return marker.empty();
}

// Counts the times the process's threads are switched in after giving up or losing the CPU,
// an audio thread as much as the main one. Looked at often, so a thread that ends on the way
// takes few of its wake-ups with it.
class WakeUpCounter {
  public:
    explicit WakeUpCounter(pid_t pid) : tasks_("/proc/" + std::to_string(pid) + "/task") {
        look();
        counted_ = 0;
    }
    void look() {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks_, error)) {
            long long switches = switchesOf(task.path());
            auto [known, added] = seen_.try_emplace(task.path().filename().string(), switches);
            counted_ += added ? switches : switches - known->second;
            known->second = switches;
        }
    }
    long long counted() const { return counted_; }

  private:
    static long long switchesOf(const std::filesystem::path& task) {
        std::ifstream status(task / "status");
        long long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stoll(line.substr(line.find(':') + 1));
        }
        return switches;
    }

    std::filesystem::path tasks_;
    std::map<std::string, long long> seen_;  // switches of each thread at the last look
    long long counted_ = 0;
};

struct Idle {
    double cpuPercent = 0;  // of one core
    double wakeUpsPerSecond = 0;
};

Idle idle(Program& program) {
    drain(program, SettleSpan);
    double cpuBefore = cpuSeconds(program.pid);
    WakeUpCounter wakeUps(program.pid);
    auto started = Clock::now();
    while (Clock::now() - started < IdleSpan) {
        drain(program, LookEvery);
        wakeUps.look();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    Idle result;
    result.cpuPercent = (cpuSeconds(program.pid) - cpuBefore) / seconds * 100.0;
    result.wakeUpsPerSecond = static_cast<double>(wakeUps.counted()) / seconds;
    return result;
}

void send(const Program& program, const std::string& bytes) {
    if (write(program.master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("writing to the terminal failed");
}

}  // namespace

int main() {
    std::filesystem::path directory = quorvex::bench::makeTemporaryDirectory("quorvex-idle");
    for (int index = 0; index < 40; ++index)
        std::ofstream(directory / ("file" + std::to_string(index) + ".txt")) << "text\n";

    Program program = start(directory);
    auto launched = Clock::now();
    if (!drain(program, StateLimit, "CURRENT WORKING DIRECTORY")) {
        std::fprintf(stderr, "idle_cpu: the drive screen never appeared\n");
        kill(program.pid, SIGKILL);
        return 1;
    }
    double startMs = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    Idle atDrives = idle(program);

    std::size_t mark = program.output.size();
    send(program, "\x1b[<0;9;18M\x1b[<0;9;18m");  // [C]
    if (!drain(program, StateLimit, "FILES/DIRECTORIES.", mark)) {
        std::fprintf(stderr, "idle_cpu: the panel never appeared\n");
        kill(program.pid, SIGKILL);
        return 1;
    }
    Idle atPanel = idle(program);
    std::string memory = peakMemory(program.pid);

    std::printf("idle_cpu: start-up to the drive screen %.0f ms\n", startMs);
    std::printf(
        "idle_cpu: idle at the drive screen %.2f%% of one core, %.1f wake-ups a second "
        "(goal 0.00%%, 0)\n",
        atDrives.cpuPercent, atDrives.wakeUpsPerSecond);
    std::printf(
        "idle_cpu: idle at a file panel    %.2f%% of one core, %.1f wake-ups a second "
        "(goal 0.00%%, 0)\n",
        atPanel.cpuPercent, atPanel.wakeUpsPerSecond);
    std::printf("idle_cpu: peak memory %s\n", memory.c_str());

    kill(program.pid, SIGTERM);
    waitpid(program.pid, nullptr, 0);
    close(program.master);
    std::filesystem::remove_all(directory);
    bool asleep = atDrives.wakeUpsPerSecond < 0.5 && atPanel.wakeUpsPerSecond < 0.5;
    return asleep && atDrives.cpuPercent < 1.0 && atPanel.cpuPercent < 1.0 ? 0 : 1;
}
