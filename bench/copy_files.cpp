// COPY through the interpreter against the host's cp, in the same run on the same trees, each
// side a process of its own: one file of 1 GiB ("COPY BIG.BIN OUT" against "cp"), 100 files of
// 10 MiB and 10,000 files of 4 KiB ("COPY MID\*.* OUT" against "cp -r"); each ratio's median
// and spread over the rounds (the goal is at most 1) and the peak memory of both. Then the peak
// memory of a copy of 1,000,000 empty files, once, against cp -r's (the goal is at most twice
// cp's).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace bench = quorvex::bench;

constexpr std::size_t BigBytes = std::size_t{1} << 30;
constexpr int MiddleCount = 100;
constexpr std::size_t MiddleBytes = std::size_t{10} << 20;
constexpr int SmallCount = 10000;
constexpr std::size_t SmallBytes = 4096;
constexpr int ManyCount = 1000000;

[[noreturn]] void fail(const char* what) {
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

// `count` files of `bytes` each in `directory`, named F0000000.DAT and on.
void writeFiles(const std::filesystem::path& directory, int count, std::size_t bytes) {
    std::filesystem::create_directory(directory);
    for (int index = 0; index < count; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "F%07d.DAT", index);
        writeFile(directory / name, bytes, static_cast<unsigned>(index));
    }
}

std::uintmax_t bytesIn(const std::filesystem::path& directory) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

// COPY of `source` into OUT against `host`, OUT empty before each run (cp -r makes it itself)
// and the disk synced, so no run pays for the writes of the one before.
void compareCopies(const std::filesystem::path& root, const std::string& what,
                   const std::string& line, const std::vector<std::string>& host,
                   const std::string& hostName, std::uintmax_t expectedBytes, bool hostMakesOut) {
    std::filesystem::path out = root / "OUT";
    auto prepare = [&](bench::Side side) {
        std::filesystem::remove_all(out);
        if (side == bench::Side::Ours || !hostMakesOut) std::filesystem::create_directory(out);
        ::sync();
    };
    bench::Comparison comparison = bench::compare(
        [&] {
            bench::Run run = bench::runOurs(root, line);
            if (bytesIn(out) != expectedBytes)
                std::fprintf(stderr, "%s: the copy is %ju bytes\n", what.c_str(), bytesIn(out));
            return run;
        },
        [&] { return bench::runProcess(host); }, prepare);
    bench::printRow("copy_files", what, comparison, "COPY", hostName, 1);
}

}  // namespace

int main() {
    std::filesystem::path root = bench::makeTemporaryDirectory();
    writeFile(root / "BIG.BIN", BigBytes, 1);
    writeFiles(root / "MID", MiddleCount, MiddleBytes);
    writeFiles(root / "SMALL", SmallCount, SmallBytes);
    std::printf("copy_files: load average %.1f\n", bench::loadAverage());

    compareCopies(root, "1 GiB file", "COPY BIG.BIN OUT",
                  {"cp", (root / "BIG.BIN").string(), (root / "OUT").string() + "/"}, "cp",
                  BigBytes, false);
    compareCopies(root, "100 files of 10 MiB", "COPY MID\\*.* OUT",
                  {"cp", "-r", (root / "MID").string(), (root / "OUT").string()}, "cp -r",
                  MiddleCount * MiddleBytes, true);
    compareCopies(root, "10,000 files of 4 KiB", "COPY SMALL\\*.* OUT",
                  {"cp", "-r", (root / "SMALL").string(), (root / "OUT").string()}, "cp -r",
                  SmallCount * SmallBytes, true);
    std::filesystem::remove_all(root);

    // A million names: empty files, so making and copying them costs no block of the disk.
    root = bench::makeTemporaryDirectory();
    writeFiles(root / "MANY", ManyCount, 0);
    std::filesystem::create_directory(root / "OUT");
    bench::Run ours = bench::runOurs(root, "COPY MANY\\*.* OUT");
    std::filesystem::remove_all(root / "OUT");
    bench::Run cp =
        bench::runProcess({"cp", "-r", (root / "MANY").string(), (root / "OUT").string()});
    std::filesystem::remove_all(root);
    std::printf("copy_files: 1,000,000 empty files: COPY %.1f s, cp -r %.1f s\n", ours.seconds,
                cp.seconds);
    bench::printMemoryRow("copy_files", "COPY of 1,000,000 files", ours.peakMegabytes,
                          cp.peakMegabytes, "cp -r", 2 * cp.peakMegabytes);
    return 0;
}
