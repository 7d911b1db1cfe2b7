// PKZIP -rp, PKUNZIP -t and PKUNZIP -d of a 200 MB tree of mixed files (text and random data,
// several thousand files) against the host's zip, unzip and 7z on the same tree in the same run,
// each side a process of its own. Prints each ratio's median and spread (ours / host) with its
// goal, the archive sizes, and the peak memory of both: PKZIP at most 1/3 of zip's time on four
// or more cores (at most zip's on one) and ahead of 7z's at the same size, in at most 64 MB;
// PKUNZIP -t at most half of 7z t's time; PKUNZIP -d at most 0.7 of unzip -o's.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "support.h"

namespace {

namespace bench = quorvex::bench;

constexpr std::uint64_t TreeBytes = 200ull << 20;
constexpr std::uint64_t TextBytes = 140ull << 20;
constexpr double PkzipMemoryGoal = 64;
// 7z's fastest levels make archives nearest ours in size (a little smaller).
constexpr const char* SevenZipLevel = "-mx=1";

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

std::string lowerCase(std::string text) {
    for (char& character : text)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return text;
}

// Real text: the host's headers and documentation, as they lie (documents, source code and
// some already-compressed files), then random data (media, archives) in files small and large.
// Of two names alike but for case only the first is taken: to DOS they are one name, and
// unpacking the second would ask whether to replace the first.
std::filesystem::path makeTree(const std::filesystem::path& root, int& fileCount) {
    std::filesystem::path tree = root / "TREE";
    std::uint64_t written = 0;
    fileCount = 0;
    std::set<std::string> taken;
    for (const char* source : {"/usr/include", "/usr/share/doc"}) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(source, error);
             it != std::filesystem::recursive_directory_iterator() && written < TextBytes;
             it.increment(error)) {
            if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
            std::filesystem::path relative = std::filesystem::relative(it->path(), "/usr");
            if (!taken.insert(lowerCase(relative.string())).second) continue;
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

void pinToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

struct Archives {
    std::filesystem::path root;
    std::filesystem::path tree;
    std::string at;  // the root, quoted for the shell

    bench::Run pkzip() const {
        std::filesystem::remove(root / "OURS.ZIP");
        return bench::runOurs(root, "Z:\\PKZIP -rp C:\\OURS *.*", "\\TREE");
    }
    bench::Run zip() const {
        std::filesystem::remove(root / "HOST.ZIP");
        return bench::runProcess({"zip", "-qr", "../HOST.ZIP", "."}, tree);
    }
};

}  // namespace

int main() {
    Archives archives;
    archives.root = bench::makeTemporaryDirectory();
    int fileCount = 0;
    archives.tree = makeTree(archives.root, fileCount);
    archives.at = bench::quoted(archives.root);
    const std::filesystem::path& root = archives.root;
    const std::string& at = archives.at;
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // Other work on the machine takes cores from the parallel runs, not from zip's one.
    std::printf("archive: tree of %d files, %llu MB; %ld cores, load average %.1f\n", fileCount,
                static_cast<unsigned long long>(TreeBytes >> 20), cores, bench::loadAverage());

    bench::Comparison pkzip =
        bench::compare([&] { return archives.pkzip(); }, [&] { return archives.zip(); });
    bench::printRow("archive", "PKZIP -rp against zip -r", pkzip, "PKZIP", "zip",
                    cores >= 4 ? 0.33 : 1);
    bench::Comparison sevenZip = bench::compare(
        [&] { return archives.pkzip(); },
        [&] {
            std::filesystem::remove(root / "7Z.ZIP");
            return bench::runProcess(
                {"7z", "a", "-tzip", "-mmt=on", SevenZipLevel, "../7Z.ZIP", "."}, archives.tree);
        });
    bench::printRow("archive", std::string("PKZIP -rp against 7z a -mmt ") + SevenZipLevel,
                    sevenZip, "PKZIP", "7z a", 0.99);
    auto ourSize = std::filesystem::file_size(root / "OURS.ZIP");
    auto zipSize = std::filesystem::file_size(root / "HOST.ZIP");
    auto sevenSize = std::filesystem::file_size(root / "7Z.ZIP");
    bool tested = std::system(("unzip -tq " + at + "/OURS.ZIP > /dev/null").c_str()) == 0;
    std::printf(
        "archive: size %llu bytes; zip -r's %llu, ratio %.4f (goal <= 1); 7z a %s's %llu, "
        "ratio %.4f; unzip -t of ours %s\n",
        static_cast<unsigned long long>(ourSize), static_cast<unsigned long long>(zipSize),
        static_cast<double>(ourSize) / static_cast<double>(zipSize), SevenZipLevel,
        static_cast<unsigned long long>(sevenSize),
        static_cast<double>(ourSize) / static_cast<double>(sevenSize), tested ? "passes" : "FAILS");
    bench::printMemoryRow("archive", "PKZIP -rp", std::max(pkzip.oursPeak, sevenZip.oursPeak),
                          pkzip.hostPeak, "zip", PkzipMemoryGoal);

    // Both sides test and unpack the same archive, zip's.
    auto pkunzipTest = [&] { return bench::runOurs(root, "Z:\\PKUNZIP -t HOST.ZIP", "\\"); };
    bench::printRow("archive", "PKUNZIP -t against unzip -t",
                    bench::compare(pkunzipTest,
                                   [&] {
                                       return bench::runProcess({"unzip", "-tq", "HOST.ZIP"}, root);
                                   }),
                    "PKUNZIP -t", "unzip -t", 1);
    bench::printRow("archive", "PKUNZIP -t against 7z t",
                    bench::compare(pkunzipTest,
                                   [&] {
                                       return bench::runProcess({"7z", "t", "HOST.ZIP"}, root);
                                   }),
                    "PKUNZIP -t", "7z t", 0.5);
    auto emptyOut = [&](bench::Side) {
        std::filesystem::remove_all(root / "OUT");
        std::filesystem::create_directory(root / "OUT");
    };
    bench::printRow(
        "archive", "PKUNZIP -d against unzip -o",
        bench::compare(
            [&] { return bench::runOurs(root, "Z:\\PKUNZIP -d C:\\HOST.ZIP C:\\OUT", "\\"); },
            [&] {
                return bench::runProcess({"unzip", "-oq", "HOST.ZIP", "-d", "OUT"}, root);
            },
            emptyOut),
        "PKUNZIP -d", "unzip -o", 0.7);

    pinToOneCore();
    bench::printRow(
        "archive", "one core: PKZIP -rp against zip -r",
        bench::compare([&] { return archives.pkzip(); }, [&] { return archives.zip(); }), "PKZIP",
        "zip", 1);
    bench::printRow("archive", "one core: PKUNZIP -t against unzip -t",
                    bench::compare(pkunzipTest,
                                   [&] {
                                       return bench::runProcess({"unzip", "-tq", "HOST.ZIP"}, root);
                                   }),
                    "PKUNZIP -t", "unzip -t", 1);
    std::filesystem::remove_all(root);
    return 0;
}
