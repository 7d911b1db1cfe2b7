// DIR /W of a directory of 100,000 host files through the interpreter, on a machine with a
// front end that shows nothing, against `ls -l` of the same directory. Prints the ratio
// (ours / ls -l, best of a few runs each; the goal is at most 1) and our peak memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/dos/drive_config.h"
#include "machine/frontend.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FileCount = 100000;
constexpr int Runs = 3;

// Shows nothing and has no input: the cost measured is the interpreter's and the machine's.
class NullFrontend final : public quorvex::Frontend {
  public:
    quorvex::pc::Clock& clock() override { return clock_; }
    void present(const quorvex::pc::VideoMemory&, const quorvex::pc::PointerView&) override {
        ++presents;
    }
    std::optional<quorvex::InputEvent> waitEvent(std::optional<std::int64_t>) override {
        return std::nullopt;
    }
    void tone(int, int) override {}
    void bell() override {}
    int presents = 0;  // frames the machine asked to show

  private:
    quorvex::pc::HostClock clock_;
};

std::filesystem::path makeTree() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvex-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    std::filesystem::path root = pattern;
    for (int index = 0; index < FileCount; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "f%07d.dat", index);
        int file = ::open((root / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (file < 0 || ::write(file, "data", 4) != 4) {
            std::perror("creating the files");
            std::exit(1);
        }
        ::close(file);
    }
    return root;
}

double seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

double timeHostListing(const std::filesystem::path& root) {
    std::string command = "ls -l '" + root.string() + "' > /dev/null";
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "ls -l failed\n");
            std::exit(1);
        }
        best = std::min(best, seconds(Clock::now() - start));
    }
    return best;
}

double timeOurListing(const std::filesystem::path& root, int& presents) {
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        NullFrontend frontend;
        // A fresh machine each run: nothing it learned about the directory is kept.
        auto start = Clock::now();
        quorvex::Machine machine(frontend, quorvex::dos::defaultDriveConfig(root));
        machine.video().setMode(quorvex::pc::VideoMode::Grid80x60);
        machine.dos().setCurrentDrive(quorvex::dos::DriveC);
        quorvex::commandInterpreterMain(machine, "/C DIR /W");
        best = std::min(best, seconds(Clock::now() - start));
        presents = frontend.presents;
    }
    return best;
}

// The DOS directory read alone, to tell the listing's own cost from the screen's.
double timeDirectoryRead(const std::filesystem::path& root) {
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        NullFrontend frontend;
        auto start = Clock::now();
        quorvex::Machine machine(frontend, quorvex::dos::defaultDriveConfig(root));
        auto entries = machine.dos().listDirectory("C:\\");
        best = std::min(best, seconds(Clock::now() - start));
        if (entries.size() != FileCount) std::fprintf(stderr, "read %zu entries\n", entries.size());
    }
    return best;
}

}  // namespace

int main() {
    std::filesystem::path root = makeTree();
    double host = timeHostListing(root);
    int presents = 0;
    double ours = timeOurListing(root, presents);
    double directoryRead = timeDirectoryRead(root);
    std::filesystem::remove_all(root);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("dir_listing: DIR /W of %d files %.3f s, ls -l %.3f s, ratio %.2f (goal <= 1)\n",
                FileCount, ours, host, ours / host);
    std::printf("dir_listing: of which %.3f s reading the directory through DOS, %.3f s the rest\n",
                directoryRead, ours - directoryRead);
    std::printf("dir_listing: %d frames shown during the listing, peak memory %.1f MB\n", presents,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
