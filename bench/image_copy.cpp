// COPY of 100 files onto a blank 1.44 MB diskette image and DIR of it, through the
// interpreter, against mtools' mcopy -i and mdir -i on the same files, in the same run, each
// side a process of its own; each ratio's median and spread over the rounds (the goal is at
// most 1) and the peak memory of both. Then the same two lines inside this process, to tell
// what the drive costs from what starting a process costs. COPY syncs the image at its end,
// as every command that wrote does; mcopy leaves it to the host, so a sync of the image
// follows it. Last, where strace is installed, the system calls each side makes for the copy.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace bench = quorvex::bench;

constexpr int FileCount = 100;
constexpr std::size_t FileBytes = 10 * 1024;  // 100 of them fill most of a 1.44 MB diskette

void writeFiles(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    std::uint32_t state = 1;
    for (int index = 0; index < FileCount; ++index) {
        std::string bytes(FileBytes, '\0');
        for (char& byte : bytes) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 16);
        }
        char name[32];
        std::snprintf(name, sizeof name, "file%03d.dat", index);
        std::ofstream(directory / name, std::ios::binary) << bytes;
    }
}

// The calls `command` makes, by name, as `strace -f -c` counts them; none without strace.
std::map<std::string, long> systemCalls(const std::filesystem::path& root,
                                        const std::string& command) {
    std::map<std::string, long> calls;
    std::filesystem::path counts = root / "calls.txt";
    std::string line = "strace -f -c -o '" + counts.string() + "' " + command + " >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) return calls;
    std::ifstream text(counts);
    for (std::string row; std::getline(text, row);) {
        // "% time seconds usecs/call calls [errors] syscall"
        std::istringstream words(row);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.size() < 5 || fields.back() == "total" || fields.back() == "syscall") continue;
        try {
            calls[fields.back()] = std::stol(fields[3]);
        } catch (const std::exception&) {
        }
    }
    return calls;
}

void printSystemCalls(const std::string& who, const std::map<std::string, long>& calls) {
    auto count = [&](const char* name) {
        auto found = calls.find(name);
        return found == calls.end() ? 0L : found->second;
    };
    std::printf(
        "image_copy: system calls of %s: pwrite64 %ld, write %ld, newfstatat %ld, getxattr %ld, "
        "futex %ld, clone3 %ld, flock %ld, fdatasync %ld, fsync %ld\n",
        who.c_str(), count("pwrite64"), count("write"), count("newfstatat"), count("getxattr"),
        count("futex"), count("clone3"), count("flock"), count("fdatasync"), count("fsync"));
}

// The program that runs one interpreter line, beside this one.
std::filesystem::path runLineProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvex_run_line";
}

}  // namespace

int main() {
    std::filesystem::path root = bench::makeTemporaryDirectory();
    writeFiles(root / "src");
    std::filesystem::path image = root / "a.img", blank = root / "blank.img";
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    bench::runHost({"mformat", "-C", "-f", "1440", "-i", blank.string(), "::"});
    setenv("QUORVEX_DRIVES", ("A=image:" + image.string()).c_str(), 1);
    std::printf("image_copy: load average %.1f\n", bench::loadAverage());

    auto freshImage = [&](bench::Side) {
        std::filesystem::copy_file(blank, image, std::filesystem::copy_options::overwrite_existing);
    };
    bench::printRow(
        "image_copy", "COPY of 100 files of 10 KiB onto a 1.44 MB image",
        bench::compare([&] { return bench::runOurs(root, "COPY C:\\SRC\\*.* A:\\"); },
                       [&] {
                           return bench::runInTurn(
                               {bench::mcopyInto(image, root / "src"), {"sync", image.string()}});
                       },
                       freshImage),
        "COPY", "mcopy -i + sync", 1);
    // The image as the last COPY left it: full.
    bench::runHost(bench::mcopyInto(image, root / "src", {"-o"}));
    bench::printRow(
        "image_copy", "DIR of the 100 files on the image",
        bench::compare([&] { return bench::runOurs(root, "DIR A:\\"); },
                       [&] {
                           return bench::runProcess({"mdir", "-i", image.string(), "::"});
                       }),
        "DIR", "mdir -i", 1);
    // In this process: no program start, the sync of the image included.
    double copy = bench::bestOf(5, [&] {
        std::filesystem::copy_file(blank, image, std::filesystem::copy_options::overwrite_existing);
        bench::runLine(root, "COPY C:\\SRC\\*.* A:\\");
    });
    double list = bench::bestOf(5, [&] { bench::runLine(root, "DIR A:\\"); });
    std::printf("image_copy: in this process, COPY %.4f s and DIR %.4f s\n", copy, list);
    if (std::system("command -v strace >/dev/null") == 0) {
        std::filesystem::copy_file(blank, image, std::filesystem::copy_options::overwrite_existing);
        printSystemCalls(
            "COPY", systemCalls(root, bench::quoted(runLineProgram()) + " " + bench::quoted(root) +
                                          " '' 'COPY C:\\SRC\\*.* A:\\'"));
        std::filesystem::copy_file(blank, image, std::filesystem::copy_options::overwrite_existing);
        printSystemCalls("mcopy -i + sync",
                         systemCalls(root, "sh -c \"mcopy -i " + bench::quoted(image) + " " +
                                               bench::quoted(root / "src") + "/* :: && sync " +
                                               bench::quoted(image) + "\""));
    }
    std::filesystem::remove_all(root);
    return 0;
}
