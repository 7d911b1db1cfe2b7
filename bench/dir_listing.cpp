// DIR /W of a directory of 100,000 host files through the interpreter, each run a process of
// its own, against `find -maxdepth 1 -printf '%s %f\n'` and `ls -l` of the same directory; a
// filtered DIR /W of the same directory against `find -name`; DIR /W of 100,000 names that all
// need numbered short names, and of 1,000,000 names, against find -printf (the goal is at most
// 1) and plain find (at most 2); the ratios' medians and spreads and the peak memory of both.
// Then the peak memory of DIR /W of 100,000 and of 1,000,000 names against find's (the goal:
// at most 40 MB at any size).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support.h"

namespace {

namespace bench = quorvex::bench;
constexpr int FileCount = 100000;
constexpr int LargeFileCount = 1000000;
constexpr double MemoryGoalMegabytes = 40;

// `files` names; with `content`, each holds a few bytes, else none (so that making and
// removing a million files costs no block of the disk).
enum class Content { Bytes, Empty };

std::filesystem::path makeTree(int files, Content content, const char* format) {
    std::filesystem::path root = bench::makeTemporaryDirectory();
    for (int index = 0; index < files; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, format, index);
        int file = ::open((root / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (file < 0 || (content == Content::Bytes && ::write(file, "data", 4) != 4)) {
            std::perror("creating the files");
            std::exit(1);
        }
        ::close(file);
    }
    return root;
}

// The host's listing that stats each name, as DIR must for its total.
std::vector<std::string> findPrintf(const std::filesystem::path& root) {
    return {"find", root.string(), "-maxdepth", "1", "-printf", "%s %f\n"};
}

// The DOS directory read alone, in this process, to tell the listing's own cost from the
// screen's.
double timeDirectoryRead(const std::filesystem::path& root) {
    return bench::bestOf(3, [&] {
        bench::NullFrontend frontend;
        quorvex::Machine machine(frontend, quorvex::dos::defaultDriveConfig(root),
                                 quorvex::standInPrograms());
        // As DIR /W asks: the attributes the host's status gives.
        quorvex::dos::ListOptions question;
        question.detail = quorvex::dos::AttributeDetail::Host;
        auto entries = machine.dos().listDirectory("C:\\", question);
        if (entries.size() != FileCount) std::fprintf(stderr, "read %zu entries\n", entries.size());
    });
}

void memoryRow(const std::filesystem::path& root, int files) {
    bench::Run ours = bench::runOurs(root, "DIR /W");
    bench::Run find = bench::runProcess(findPrintf(root));
    bench::printMemoryRow("dir_listing", "DIR /W of " + std::to_string(files) + " files",
                          ours.peakMegabytes, find.peakMegabytes, "find", MemoryGoalMegabytes);
}

bench::Comparison compareLine(const std::filesystem::path& root, const std::string& line,
                              const std::vector<std::string>& host) {
    return bench::compare([&] { return bench::runOurs(root, line); },
                          [&] { return bench::runProcess(host); });
}

}  // namespace

int main() {
    std::filesystem::path root = makeTree(FileCount, Content::Bytes, "f%07d.dat");
    std::printf("dir_listing: load average %.1f\n", bench::loadAverage());
    bench::printRow("dir_listing", "DIR /W of 100,000 files",
                    compareLine(root, "DIR /W", findPrintf(root)), "DIR /W", "find -printf", 1);
    bench::printRow("dir_listing", "DIR /W of 100,000 files",
                    compareLine(root, "DIR /W", {"ls", "-l", root.string()}), "DIR /W", "ls -l", 1);
    // 100 of the 100,000 names match.
    bench::printRow("dir_listing", "DIR /W F00012*.DAT (100 of 100,000)",
                    compareLine(root, "DIR /W F00012*.DAT",
                                {"find", root.string(), "-maxdepth", "1", "-name", "f00012*.dat",
                                 "-printf", "%s %f\n"}),
                    "DIR /W", "find -name", 1);
    std::printf("dir_listing: reading the directory through DOS alone %.3f s\n",
                timeDirectoryRead(root));
    memoryRow(root, FileCount);
    std::filesystem::remove_all(root);

    // Names too long for 8.3: every one is given a numbered short name.
    std::filesystem::path numbered = makeTree(FileCount, Content::Bytes, "file_%06d.dat");
    bench::printRow("dir_listing", "DIR /W of 100,000 files named file_000001.dat ...",
                    compareLine(numbered, "DIR /W", findPrintf(numbered)), "DIR /W", "find -printf",
                    1);
    std::filesystem::remove_all(numbered);

    std::filesystem::path large = makeTree(LargeFileCount, Content::Empty, "f%07d.dat");
    bench::printRow("dir_listing", "DIR /W of 1,000,000 files",
                    compareLine(large, "DIR /W", findPrintf(large)), "DIR /W", "find -printf", 1);
    bench::printRow("dir_listing", "DIR /W of 1,000,000 files",
                    compareLine(large, "DIR /W", {"find", large.string(), "-maxdepth", "1"}),
                    "DIR /W", "find", 2);
    memoryRow(large, LargeFileCount);
    std::filesystem::remove_all(large);
    return 0;
}
