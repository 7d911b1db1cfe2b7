// LIST of a 1 GiB text file: the time to the first screen, and the time End takes to show
// the last page, against `cat` reading the file once (goals: first screen under 50 ms, End
// no slower than the read, ratio <= 1); and a search through the whole file against grep.
// Each run is a child process, so its peak memory is its own: LIST of a 16 MiB file beside
// it shows the memory does not grow with the size. The file is in the page cache, as a file
// just written or just viewed is.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "machine/pc/keyboard.h"
#include "machine/programs/list/list_program.h"
#include "machine/programs/registry.h"
#include "support.h"

namespace {

using namespace quorvex;
using bench::Clock;

constexpr int Runs = 3;

struct Timings {
    double firstScreen = 0;
    double end = 0;
    double search = 0;  // through the whole file for words not in it
};

struct Measured {
    Timings best{1e9, 1e9, 1e9};
    double peakMegabytes = 0;  // the largest of the runs
};

std::filesystem::path makeFile(const std::filesystem::path& directory, const char* name,
                               std::uint64_t size) {
    std::filesystem::path path = directory / name;
    std::ofstream out(path, std::ios::binary);
    std::string block;
    for (int line = 0; block.size() < (4u << 20); ++line)
        block += "line " + std::to_string(line) + " of the large file, with some words\n";
    for (std::uint64_t written = 0; written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(
                                    std::min<std::uint64_t>(block.size(), size - written)));
    return path;
}

constexpr const char* Absent = "no such words";

// One LIST session in a child process: End; Home, then a search for words not in the file;
// Esc.
Timings runOnce(const std::filesystem::path& directory, const char* name, double& peakMegabytes) {
    int channel[2];
    if (pipe(channel) != 0) std::exit(1);
    pid_t child = fork();
    if (child == 0) {
        std::deque<std::string> keys{pc::extendedKey(pc::scan::End),
                                     pc::extendedKey(pc::scan::Home), "f"};
        for (char character : std::string_view(Absent)) keys.emplace_back(1, character);
        keys.insert(keys.end(), {"\r", "\x1b"});
        std::size_t enter = keys.size() - 2;
        bench::ScriptedKeys frontend(std::move(keys));
        Machine machine(frontend, dos::defaultDriveConfig(directory), standInPrograms());
        machine.dos().setCurrentDrive(dos::DriveC);
        auto start = Clock::now();
        programs::listProgramMain(machine, name);
        Timings timings{
            bench::secondsBetween(start, frontend.waits.at(0)),
            bench::secondsBetween(frontend.waits.at(0), frontend.waits.at(1)),
            bench::secondsBetween(frontend.waits.at(enter), frontend.waits.at(enter + 1))};
        if (write(channel[1], &timings, sizeof timings) != sizeof timings) _exit(1);
        _exit(0);
    }
    close(channel[1]);
    Timings timings;
    if (read(channel[0], &timings, sizeof timings) != sizeof timings) {
        std::fprintf(stderr, "the LIST run failed\n");
        std::exit(1);
    }
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    peakMegabytes = bench::megabytes(usage.ru_maxrss);
    return timings;
}

Measured measure(const std::filesystem::path& directory, const char* name) {
    Measured measured;
    for (int run = 0; run < Runs; ++run) {
        double peak = 0;
        Timings timings = runOnce(directory, name, peak);
        measured.best.firstScreen = std::min(measured.best.firstScreen, timings.firstScreen);
        measured.best.end = std::min(measured.best.end, timings.end);
        measured.best.search = std::min(measured.best.search, timings.search);
        measured.peakMegabytes = std::max(measured.peakMegabytes, peak);
    }
    return measured;
}

// The fastest of the runs of a host command.
double timeCommand(const std::vector<std::string>& argv) {
    double fastest = 1e9;
    for (int run = 0; run < Runs; ++run)
        fastest = std::min(fastest, bench::runProcess(argv, {}, bench::ExitStatus::Any).seconds);
    return fastest;
}

}  // namespace

int main() {
    std::filesystem::path directory = bench::makeTemporaryDirectory();
    std::filesystem::path large = makeFile(directory, "LARGE.TXT", std::uint64_t{1} << 30);
    makeFile(directory, "SMALL.TXT", std::uint64_t{16} << 20);

    double cat = timeCommand({"cat", large.string()});
    double head = timeCommand({"head", "-n", "23", large.string()});
    // grep finds nothing and says so with its status, which is no failure here.
    double grep = timeCommand({"grep", "-F", "-i", "-c", Absent, large.string()});
    Measured ours = measure(directory, "LARGE.TXT");
    Measured small = measure(directory, "SMALL.TXT");
    std::filesystem::remove_all(directory);

    std::printf(
        "list_large_file: 1 GiB file, first screen %.1f ms (goal < 50 ms; head -n 23 %.1f ms)\n",
        ours.best.firstScreen * 1e3, head * 1e3);
    std::printf(
        "list_large_file: End to the last page %.1f ms, cat of the file %.1f ms, ratio %.4f (goal "
        "<= 1)\n",
        ours.best.end * 1e3, cat * 1e3, ours.best.end / cat);
    std::printf(
        "list_large_file: search of the whole file %.1f ms, grep -F -i %.1f ms, ratio %.2f\n",
        ours.best.search * 1e3, grep * 1e3, ours.best.search / grep);
    std::printf("list_large_file: peak memory %.1f MB for 1 GiB, %.1f MB for 16 MiB\n",
                ours.peakMegabytes, small.peakMegabytes);
    return 0;
}
