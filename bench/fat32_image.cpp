// COPY of 10,000 files onto a blank FAT32 image of 2 GiB and DIR of them, through the
// interpreter, against mtools' mcopy -i (followed by a sync of the image, as COPY syncs it at
// its end) and mdir -i on the same files, each side a process of its own; each ratio's median
// and spread over the rounds (the goal is at most 1) and the peak memory of both.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support.h"

namespace {

namespace bench = quorvex::bench;

constexpr int FileCount = 10000;
constexpr std::size_t FileBytes = 10 * 1024;
constexpr const char* ImageKilobytes = "2097152";  // 2 GiB

void writeFiles(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    std::uint32_t state = 1;
    std::string bytes(FileBytes, '\0');
    for (int index = 0; index < FileCount; ++index) {
        for (char& byte : bytes) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 16);
        }
        char name[32];
        // Names that fit 8.3, as the 1.44 MB rows' do: mcopy makes up a numbered short name for
        // a longer one by trying each number in turn, which with 10,000 of one stem takes it
        // minutes; that is a cost of its own, not the image's.
        std::snprintf(name, sizeof name, "f%05d.dat", index);
        std::ofstream(directory / name, std::ios::binary) << bytes;
    }
}

}  // namespace

int main() {
    std::filesystem::path root = bench::makeTemporaryDirectory();
    writeFiles(root / "src");
    std::filesystem::path image = root / "a.img";
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    setenv("QUORVEX_DRIVES", ("D=image:" + image.string()).c_str(), 1);
    std::printf("fat32_image: load average %.1f\n", bench::loadAverage());

    auto freshImage = [&](bench::Side) {
        std::filesystem::remove(image);
        bench::runHost({"mkfs.fat", "-F", "32", "-C", image.string(), ImageKilobytes});
    };
    bench::printRow(
        "fat32_image", "COPY of 10,000 files of 10 KiB onto a 2 GiB FAT32 image",
        bench::compare([&] { return bench::runOurs(root, "COPY C:\\SRC\\*.* D:\\"); },
                       [&] {
                           return bench::runInTurn(
                               {bench::mcopyInto(image, root / "src"), {"sync", image.string()}});
                       },
                       freshImage),
        "COPY", "mcopy -i + sync", 1);
    // The image as the last COPY left it.
    freshImage(bench::Side::Host);
    bench::runHost(bench::mcopyInto(image, root / "src"));
    bench::printRow(
        "fat32_image", "DIR of the 10,000 files on the FAT32 image",
        bench::compare([&] { return bench::runOurs(root, "DIR D:\\"); },
                       [&] {
                           return bench::runProcess({"mdir", "-i", image.string(), "::"});
                       }),
        "DIR", "mdir -i", 1);
    std::filesystem::remove_all(root);
    return 0;
}
