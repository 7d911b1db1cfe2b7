// SEARCH and CHKDSK over a tree of 100,000 files in 1,000 directories, against the host's
// tools on the same tree in the same run: DIR /S of a pattern from the root against
// `find -iname`, and CHKDSK against `du -s`. Each side runs in a process of its own; prints
// the ratios' medians and spreads (ours / host; the goal is at most 1) and each side's peak
// memory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support.h"

namespace {}  // namespace

int main() {
    namespace bench = quorvex::bench;
    std::filesystem::path root = bench::makeSearchTree();
    std::printf("disk_search: %d files in %d directories; load average %.1f\n",
                bench::SearchTreeDirectories * bench::SearchTreeFilesEach,
                bench::SearchTreeDirectories, bench::loadAverage());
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
