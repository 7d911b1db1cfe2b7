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
#include <string>
#include <vector>

#include "support.h"

namespace {

using quorvex::bench::Clock;
constexpr std::size_t BigBytes = std::size_t{1} << 30;
constexpr int SmallCount = 10000;
constexpr std::size_t SmallBytes = 4096;
constexpr int Runs = 3;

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
    std::filesystem::path root = quorvex::bench::makeTemporaryDirectory();
    writeFile(root / "BIG.BIN", BigBytes, 1);
    std::filesystem::create_directory(root / "SMALL");
    for (int index = 0; index < SmallCount; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "F%07d.DAT", index);
        writeFile(root / "SMALL" / name, SmallBytes, static_cast<unsigned>(index));
    }
    return root;
}

// Best of the runs; `prepare` (not timed) empties the destination first.
double best(const std::function<void()>& prepare, const std::function<void()>& run) {
    double fastest = 1e9;
    for (int count = 0; count < Runs; ++count) {
        prepare();
        ::sync();
        auto start = Clock::now();
        run();
        fastest = std::min(fastest, quorvex::bench::secondsSince(start));
    }
    return fastest;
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

    double hostBig = best(emptyOut, [&] {
        quorvex::bench::runHost("cp " + quoted + "/BIG.BIN " + quoted + "/OUT/");
    });
    double oursBig = best(emptyOut, [&] { quorvex::bench::runLine(root, "COPY BIG.BIN OUT"); });
    if (bytesIn(out) != BigBytes) std::fprintf(stderr, "the big copy is %ju bytes\n", bytesIn(out));

    double hostSmall =
        best([&] { std::filesystem::remove_all(out); },
             [&] { quorvex::bench::runHost("cp -r " + quoted + "/SMALL " + quoted + "/OUT"); });
    double oursSmall =
        best(emptyOut, [&] { quorvex::bench::runLine(root, "COPY SMALL\\*.* OUT"); });
    if (bytesIn(out) != SmallCount * SmallBytes)
        std::fprintf(stderr, "the small copies are %ju bytes\n", bytesIn(out));
    std::filesystem::remove_all(root);

    report("1 GiB file", oursBig, hostBig, "cp");
    report("10,000 files of 4 KiB", oursSmall, hostSmall, "cp -r");
    std::printf("copy_files: peak memory %.1f MB (cp %.1f MB)\n",
                quorvex::bench::peakMegabytes(RUSAGE_SELF),
                quorvex::bench::peakMegabytes(RUSAGE_CHILDREN));
    return 0;
}
