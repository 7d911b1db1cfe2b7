// PKZIP -rp and PKUNZIP -t of a 200 MB tree of mixed files (text and random data, a few
// thousand files) against `zip -r` and `unzip -t` of the same tree in the same run. Prints the
// time ratios (ours / host, best of a few runs; goals: PKUNZIP -t at most 1, PKZIP at most 1
// on one core and at most 1/3 on four or more), the archive size ratio (goal at most 1) and the
// peak memory of each.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support.h"

namespace {

namespace bench = quorvex::bench;

constexpr std::uint64_t TreeBytes = 200ull << 20;
constexpr std::uint64_t TextBytes = 140ull << 20;
constexpr int Runs = 2;

std::string randomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Real text: the host's headers and documentation, as they lie (documents, source code and
// some already-compressed files), then random data (media, archives) in files small and large.
std::filesystem::path makeTree(const std::filesystem::path& root, int& fileCount) {
    std::filesystem::path tree = root / "TREE";
    std::uint64_t written = 0;
    fileCount = 0;
    for (const char* source : {"/usr/include", "/usr/share/doc"}) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(source, error);
             it != std::filesystem::recursive_directory_iterator() && written < TextBytes;
             it.increment(error)) {
            if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
            std::filesystem::path relative = std::filesystem::relative(it->path(), "/usr");
            std::filesystem::create_directories((tree / relative).parent_path());
            std::filesystem::copy_file(it->path(), tree / relative, error);
            if (error) continue;
            written += it->file_size(error);
            ++fileCount;
        }
    }
    std::mt19937 random(8);
    for (int index = 0; index < 2; ++index) {
        writeFile(tree / "media" / ("large" + std::to_string(index) + ".bin"),
                  randomBytes(random, 16u << 20));
        written += 16u << 20;
        ++fileCount;
    }
    while (written < TreeBytes) {
        std::size_t size = 1024 + random() % (512u << 10);
        writeFile(tree / "media" / ("dir" + std::to_string(fileCount % 9)) /
                      ("file" + std::to_string(fileCount) + ".bin"),
                  randomBytes(random, size));
        written += size;
        ++fileCount;
    }
    return tree;
}

double oursPeak = 0;  // MB, the largest of our runs

// Runs the line in a child process of its own, so its peak memory is its own.
void ours(const std::filesystem::path& root, const std::string& directory,
          const std::string& line) {
    double peak = bench::peakOfChild([&] { bench::runLine(root, line, directory); }, line);
    oursPeak = std::max(oursPeak, peak);
}

void pinToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

}  // namespace

int main() {
    std::filesystem::path root = bench::makeTemporaryDirectory();
    int fileCount = 0;
    std::filesystem::path tree = makeTree(root, fileCount);
    std::string rootText = root.string();
    long cores = sysconf(_SC_NPROCESSORS_ONLN);

    double zipTime = bench::bestOf(Runs, [&] {
        std::filesystem::remove(root / "HOST.ZIP");
        bench::runHost("cd '" + tree.string() + "' && zip -qr ../HOST.ZIP .");
    });
    double unzipTime = bench::bestOf(
        Runs, [&] { bench::runHost("cd '" + rootText + "' && unzip -tq HOST.ZIP > /dev/null"); });
    double hostPeak = bench::peakMegabytes(RUSAGE_CHILDREN);
    // What a child of this process holds before it does anything (the machine, the pages it
    // shares with its parent), to tell the archivers' own memory from it.
    ours(root, "\\", "VER");
    double baselinePeak = oursPeak;
    oursPeak = 0;

    double pkzipTime = bench::bestOf(Runs, [&] {
        std::filesystem::remove(root / "OURS.ZIP");
        ours(root, "\\TREE", "Z:\\PKZIP -rp C:\\OURS *.*");
    });
    double pkunzipTime = bench::bestOf(Runs, [&] { ours(root, "\\", "Z:\\PKUNZIP -t OURS.ZIP"); });
    auto hostSize = std::filesystem::file_size(root / "HOST.ZIP");
    auto ourSize = std::filesystem::file_size(root / "OURS.ZIP");
    bool tested =
        std::system(("unzip -tq '" + (root / "OURS.ZIP").string() + "' > /dev/null").c_str()) == 0;

    pinToOneCore();
    double oneCoreZip = bench::bestOf(Runs, [&] {
        std::filesystem::remove(root / "HOST.ZIP");
        bench::runHost("cd '" + tree.string() + "' && zip -qr ../HOST.ZIP .");
    });
    double oneCorePkzip = bench::bestOf(Runs, [&] {
        std::filesystem::remove(root / "OURS.ZIP");
        ours(root, "\\TREE", "Z:\\PKZIP -rp C:\\OURS *.*");
    });
    double oneCoreUnzip = bench::bestOf(
        Runs, [&] { bench::runHost("cd '" + rootText + "' && unzip -tq HOST.ZIP > /dev/null"); });
    double oneCorePkunzip =
        bench::bestOf(Runs, [&] { ours(root, "\\", "Z:\\PKUNZIP -t OURS.ZIP"); });
    std::filesystem::remove_all(root);

    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = 0;
        std::fclose(file);
    }
    // Other work on the machine takes cores from the parallel runs, not from zip's one.
    std::printf("archive: tree of %d files, %llu MB; %ld cores, load average %.1f\n", fileCount,
                static_cast<unsigned long long>(TreeBytes >> 20), cores, load);
    std::printf("archive: PKZIP -rp %.2f s, zip -r %.2f s, ratio %.2f (goal <= %s)\n", pkzipTime,
                zipTime, pkzipTime / zipTime, cores >= 4 ? "0.33" : "1");
    std::printf("archive: PKUNZIP -t %.2f s, unzip -t %.2f s, ratio %.2f (goal <= 1)\n",
                pkunzipTime, unzipTime, pkunzipTime / unzipTime);
    std::printf(
        "archive: one core: PKZIP %.2f s, zip %.2f s, ratio %.2f (goal <= 1); "
        "PKUNZIP -t %.2f s, unzip -t %.2f s, ratio %.2f\n",
        oneCorePkzip, oneCoreZip, oneCorePkzip / oneCoreZip, oneCorePkunzip, oneCoreUnzip,
        oneCorePkunzip / oneCoreUnzip);
    std::printf("archive: size %llu bytes, zip -r's %llu, ratio %.4f (goal <= 1); unzip -t %s\n",
                static_cast<unsigned long long>(ourSize), static_cast<unsigned long long>(hostSize),
                static_cast<double>(ourSize) / static_cast<double>(hostSize),
                tested ? "passes" : "FAILS");
    std::printf(
        "archive: peak memory ours %.1f MB (an idle machine in the same process %.1f MB), "
        "zip and unzip %.1f MB\n",
        oursPeak, baselinePeak, hostPeak);
    return 0;
}
