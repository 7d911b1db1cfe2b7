// COPY through the interpreter against the host's cp, in the same run on the same trees: one
// file of 1 GiB ("COPY BIG.BIN OUT" against "cp"), and 10,000 files of 4 KiB ("COPY SMALL\*.*
// OUT" against "cp -r"). Prints each ratio (ours / cp, best of a few runs each; the goal is at
// most 1) and the peak memory of Quorvex and of cp.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/drive_config.h"
#include "machine/frontend.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t BigBytes = std::size_t{1} << 30;
constexpr int SmallCount = 10000;
constexpr std::size_t SmallBytes = 4096;
constexpr int Runs = 3;

class NullFrontend final : public quorvex::Frontend {
  public:
    quorvex::pc::Clock& clock() override { return clock_; }
    void present(const quorvex::pc::VideoMemory&, const quorvex::pc::PointerView&) override {}
    std::optional<quorvex::InputEvent> waitEvent(std::optional<std::int64_t>) override {
        return std::nullopt;
    }
    void tone(int, int) override {}
    void bell() override {}

  private:
    quorvex::pc::HostClock clock_;
};

void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void writeFile(const std::filesystem::path& path, std::size_t bytes, unsigned seed) {
    std::vector<char> block(std::min<std::size_t>(bytes, 1 << 20));
    int file = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (file < 0) fail("open");
    for (std::size_t done = 0; done < bytes;) {
        for (char& byte : block) byte = static_cast<char>(seed = seed * 1103515245 + 12345);
        std::size_t count = std::min(block.size(), bytes - done);
        if (::write(file, block.data(), count) != static_cast<ssize_t>(count)) fail("write");
        done += count;
    }
    ::close(file);
}

std::filesystem::path makeTree() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvex-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("mkdtemp");
    std::filesystem::path root = pattern;
    writeFile(root / "BIG.BIN", BigBytes, 1);
    std::filesystem::create_directory(root / "SMALL");
    for (int index = 0; index < SmallCount; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "F%07d.DAT", index);
        writeFile(root / "SMALL" / name, SmallBytes, static_cast<unsigned>(index));
    }
    return root;
}

double seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// Best of the runs; `prepare` (not timed) empties the destination first.
double best(const std::function<void()>& prepare, const std::function<void()>& run) {
    double fastest = 1e9;
    for (int count = 0; count < Runs; ++count) {
        prepare();
        ::sync();
        auto start = Clock::now();
        run();
        fastest = std::min(fastest, seconds(Clock::now() - start));
    }
    return fastest;
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

void copyThroughTheInterpreter(const std::filesystem::path& root, const std::string& line) {
    NullFrontend frontend;
    quorvex::Machine machine(frontend, quorvex::dos::defaultDriveConfig(root));
    machine.video().setMode(quorvex::pc::VideoMode::Grid80x60);
    machine.dos().setCurrentDrive(quorvex::dos::DriveC);
    quorvex::commandInterpreterMain(machine, "/C " + line);
}

std::uintmax_t bytesIn(const std::filesystem::path& directory) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

void report(const char* what, double ours, double host, const char* hostName) {
    std::printf("copy_files: %s: COPY %.3f s, %s %.3f s, ratio %.2f (goal <= 1)\n", what, ours,
                hostName, host, ours / host);
}

}  // namespace

int main() {
    std::filesystem::path root = makeTree();
    std::filesystem::path out = root / "OUT";
    std::string quoted = "'" + root.string() + "'";
    auto emptyOut = [&] {
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
    };

    double hostBig =
        best(emptyOut, [&] { shell("cp " + quoted + "/BIG.BIN " + quoted + "/OUT/"); });
    double oursBig = best(emptyOut, [&] { copyThroughTheInterpreter(root, "COPY BIG.BIN OUT"); });
    if (bytesIn(out) != BigBytes) std::fprintf(stderr, "the big copy is %ju bytes\n", bytesIn(out));

    double hostSmall = best([&] { std::filesystem::remove_all(out); },
                            [&] { shell("cp -r " + quoted + "/SMALL " + quoted + "/OUT"); });
    double oursSmall =
        best(emptyOut, [&] { copyThroughTheInterpreter(root, "COPY SMALL\\*.* OUT"); });
    if (bytesIn(out) != SmallCount * SmallBytes)
        std::fprintf(stderr, "the small copies are %ju bytes\n", bytesIn(out));
    std::filesystem::remove_all(root);

    report("1 GiB file", oursBig, hostBig, "cp");
    report("10,000 files of 4 KiB", oursSmall, hostSmall, "cp -r");
    rusage ours{}, children{};
    getrusage(RUSAGE_SELF, &ours);
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("copy_files: peak memory %.1f MB (cp %.1f MB)\n",
                static_cast<double>(ours.ru_maxrss) / 1024.0,
                static_cast<double>(children.ru_maxrss) / 1024.0);
    return 0;
}
