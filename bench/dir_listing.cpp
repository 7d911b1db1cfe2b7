// DIR /W of a directory of 100,000 host files through the interpreter, on a machine with a
// front end that shows nothing, against `find -maxdepth 1 -printf '%s %f\n'` and `ls -l` of
// the same directory; a filtered DIR /W of the same directory against `find -name`; and the
// peak memory of a listing of 100,000 and of 1,000,000 files. Times are the best of a few
// runs each, as ratios ours / the host tool's (the goal is at most 1); each memory figure is
// the peak of a process that did only that listing.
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

using quorvex::bench::NullFrontend;
constexpr int FileCount = 100000;
constexpr int LargeFileCount = 1000000;
constexpr int Runs = 3;

// `files` names; with `content`, each holds a few bytes, else none (so that making and
// removing a million files costs no block of the disk).
enum class Content { Bytes, Empty };

std::filesystem::path makeTree(int files, Content content) {
    std::filesystem::path root = quorvex::bench::makeTemporaryDirectory();
    for (int index = 0; index < files; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "f%07d.dat", index);
        int file = ::open((root / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (file < 0 || (content == Content::Bytes && ::write(file, "data", 4) != 4)) {
            std::perror("creating the files");
            std::exit(1);
        }
        ::close(file);
    }
    return root;
}

double timeHost(const std::string& command) {
    return quorvex::bench::bestOf(Runs, [&] { quorvex::bench::runHost(command + " > /dev/null"); });
}

// One DIR through the interpreter on a fresh machine: nothing it learned before is kept.
void listOnce(const std::filesystem::path& root, const std::string& line, int* presents) {
    NullFrontend frontend;
    quorvex::bench::runLine(frontend, root, line);
    if (presents) *presents = frontend.presents;
}

double timeOurs(const std::filesystem::path& root, const std::string& line, int* presents) {
    return quorvex::bench::bestOf(Runs, [&] { listOnce(root, line, presents); });
}

// The DOS directory read alone, to tell the listing's own cost from the screen's.
double timeDirectoryRead(const std::filesystem::path& root) {
    return quorvex::bench::bestOf(Runs, [&] {
        NullFrontend frontend;
        quorvex::Machine machine(frontend, quorvex::dos::defaultDriveConfig(root),
                                 quorvex::standInPrograms());
        // As DIR /W asks: the attributes the host's status gives.
        quorvex::dos::ListOptions question;
        question.detail = quorvex::dos::AttributeDetail::Host;
        auto entries = machine.dos().listDirectory("C:\\", question);
        if (entries.size() != FileCount) std::fprintf(stderr, "read %zu entries\n", entries.size());
    });
}

// The peak memory of a process that only lists `root`, in MB.
double peakMegabytes(const std::filesystem::path& root) {
    return quorvex::bench::peakOfChild([&] { listOnce(root, "DIR /W", nullptr); },
                                       "the listing process");
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

int main() {
    std::filesystem::path root = makeTree(FileCount, Content::Bytes);
    double find = timeHost("find " + quoted(root) + " -maxdepth 1 -printf '%s %f\\n'");
    double ls = timeHost("ls -l " + quoted(root));
    int presents = 0;
    double ours = timeOurs(root, "DIR /W", &presents);
    double directoryRead = timeDirectoryRead(root);
    // 100 of the 100,000 names match.
    double findFiltered =
        timeHost("find " + quoted(root) + " -maxdepth 1 -name 'f00012*.dat' -printf '%s %f\\n'");
    double oursFiltered = timeOurs(root, "DIR /W F00012*.DAT", nullptr);
    double memory = peakMegabytes(root);
    std::filesystem::remove_all(root);

    std::printf(
        "dir_listing: DIR /W of %d files %.3f s; find -printf %.3f s, ratio %.2f; "
        "ls -l %.3f s, ratio %.2f (goal <= 1)\n",
        FileCount, ours, find, ours / find, ls, ours / ls);
    std::printf(
        "dir_listing: of which %.3f s reading the directory through DOS, %.3f s the rest; "
        "%d frames shown\n",
        directoryRead, ours - directoryRead, presents);
    std::printf(
        "dir_listing: DIR /W F00012*.DAT (100 of %d) %.3f s; find -name %.3f s, "
        "ratio %.2f\n",
        FileCount, oursFiltered, findFiltered, oursFiltered / findFiltered);
    std::printf("dir_listing: peak memory of DIR /W of %d files %.1f MB\n", FileCount, memory);

    std::filesystem::path large = makeTree(LargeFileCount, Content::Empty);
    double largeMemory = peakMegabytes(large);
    std::filesystem::remove_all(large);
    std::printf("dir_listing: peak memory of DIR /W of %d files %.1f MB (goal < 311 MB)\n",
                LargeFileCount, largeMemory);
    return 0;
}
