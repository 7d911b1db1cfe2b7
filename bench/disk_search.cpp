// SEARCH and CHKDSK over a tree of 100,000 files in 1,000 directories, against the host's
// tools on the same tree in the same run: DIR /S of a pattern from the root against
// `find -iname`, and CHKDSK against `du -s`. Each side runs in a process of its own, best of
// a few runs; prints the ratios (ours / host; the goal is at most 1) and each side's peak
// memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

extern char** environ;

namespace {

using quorvex::bench::Clock;
using quorvex::bench::secondsSince;
constexpr int DirectoryCount = 1000, FilesPerDirectory = 100;
constexpr int Runs = 3;

// 1,000 directories of 100 files; one file in ten of each ends in .txt.
std::filesystem::path makeTree() {
    std::filesystem::path root = quorvex::bench::makeTemporaryDirectory();
    for (int directory = 0; directory < DirectoryCount; ++directory) {
        char name[32];
        std::snprintf(name, sizeof name, "dir%04d", directory);
        std::filesystem::path path = root / name;
        std::filesystem::create_directory(path);
        for (int index = 0; index < FilesPerDirectory; ++index) {
            std::snprintf(name, sizeof name, "f%05d.%s", index, index % 10 == 0 ? "txt" : "dat");
            int file = ::open((path / name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (file < 0 || ::write(file, "data", 4) != 4) {
                std::perror("creating the files");
                std::exit(1);
            }
            ::close(file);
        }
    }
    return root;
}

struct Measure {
    double seconds = 1e9;      // the best run
    double peakMegabytes = 0;  // the largest peak resident size of a run
};

void take(Measure& measure, double seconds, double peakMegabytes) {
    measure.seconds = std::min(measure.seconds, seconds);
    measure.peakMegabytes = std::max(measure.peakMegabytes, peakMegabytes);
}

// A host tool with its output thrown away.
Measure timeHost(const std::vector<std::string>& command) {
    Measure measure;
    for (int run = 0; run < Runs; ++run) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        auto start = Clock::now();
        pid_t child = 0;
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", argv[0]);
            std::exit(1);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        take(measure, secondsSince(start), quorvex::bench::megabytes(usage.ru_maxrss));
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", argv[0]);
            std::exit(1);
        }
    }
    return measure;
}

// One interpreter line on a fresh machine over the tree as C:, in a process of its own.
Measure timeOurs(const std::filesystem::path& root, const std::string& line) {
    Measure measure;
    for (int run = 0; run < Runs; ++run) {
        auto start = Clock::now();
        double peak =
            quorvex::bench::peakOfChild([&] { quorvex::bench::runLine(root, line); }, line);
        take(measure, secondsSince(start), peak);
    }
    return measure;
}

void report(const char* what, const Measure& ours, const char* host, const Measure& theirs) {
    std::printf(
        "disk_search: %s %.3f s, %s %.3f s, ratio %.2f (goal <= 1); peak memory %.1f MB "
        "(%s %.1f MB)\n",
        what, ours.seconds, host, theirs.seconds, ours.seconds / theirs.seconds, ours.peakMegabytes,
        host, theirs.peakMegabytes);
}

}  // namespace

int main() {
    std::filesystem::path root = makeTree();
    Measure find = timeHost({"find", root.string(), "-iname", "*.txt"});
    Measure search = timeOurs(root, "DIR /S \\*.TXT");
    Measure searchToNul = timeOurs(root, "DIR /S \\*.TXT > NUL");
    Measure du = timeHost({"du", "-s", root.string()});
    Measure chkdsk = timeOurs(root, "CHKDSK");
    std::filesystem::remove_all(root);
    std::printf("disk_search: %d files in %d directories\n", DirectoryCount * FilesPerDirectory,
                DirectoryCount);
    report("SEARCH (DIR /S \\*.TXT)", search, "find -iname", find);
    report("SEARCH to NUL (no screen)", searchToNul, "find -iname", find);
    report("CHKDSK", chkdsk, "du -s", du);
    return 0;
}
