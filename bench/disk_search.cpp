// SEARCH and CHKDSK over a tree of 100,000 files in 1,000 directories, against the host's
// tools on the same tree in the same run: DIR /S of a pattern from the root against
// `find -iname`, and CHKDSK against `du -s`. Each side runs in a process of its own; prints
// the ratios' medians and spreads (ours / host; the goal is at most 1) and each side's peak
// memory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support.h"

namespace {

constexpr int DirectoryCount = 1000, FilesPerDirectory = 100;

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

}  // namespace

int main() {
    namespace bench = quorvex::bench;
    std::filesystem::path root = makeTree();
    std::printf("disk_search: %d files in %d directories; load average %.1f\n",
                DirectoryCount * FilesPerDirectory, DirectoryCount, bench::loadAverage());
    auto ours = [&](const std::string& line) {
        return [&root, line] { return bench::runOurs(root, line); };
    };
    auto find = [&] { return bench::runProcess({"find", root.string(), "-iname", "*.txt"}); };
    bench::printRow("disk_search", "SEARCH (DIR /S \\*.TXT)",
                    bench::compare(ours("DIR /S \\*.TXT"), find), "DIR /S", "find -iname", 1);
    bench::printRow("disk_search", "SEARCH to NUL (no screen)",
                    bench::compare(ours("DIR /S \\*.TXT > NUL"), find), "DIR /S", "find -iname", 1);
    bench::printRow("disk_search", "CHKDSK",
                    bench::compare(ours("CHKDSK"),
                                   [&] {
                                       return bench::runProcess({"du", "-s", root.string()});
                                   }),
                    "CHKDSK", "du -s", 1);
    std::filesystem::remove_all(root);
    return 0;
}
