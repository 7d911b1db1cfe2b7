// EDIT of a 10 MB text file: the time to open it (to the first screen) against `cat` reading
// it, and the time F2 takes to save it (to a temporary file, synced, renamed over) against
// `cp` and `sync` of the same file; and the peak memory of a process that opens it, types a
// key, saves and leaves, against vim's doing the same (the goal: at most twice the file's size
// and 8 MB).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "machine/pc/keyboard.h"
#include "machine/programs/edit/edit_program.h"
#include "machine/programs/registry.h"
#include "support.h"

namespace {

using namespace quorvex;
using bench::Clock;

constexpr int Runs = 3;
constexpr std::size_t FileBytes = 10'000'000;
constexpr char F2 = 60;

// The fastest of the runs of host commands one after the other.
double timeCommands(const std::vector<std::vector<std::string>>& commands) {
    double fastest = 1e9;
    for (int run = 0; run < Runs; ++run)
        fastest = std::min(fastest, bench::runInTurn(commands).seconds);
    return fastest;
}

}  // namespace

int main() {
    std::filesystem::path directory = bench::makeTemporaryDirectory();
    std::filesystem::path file = directory / "BIG.TXT";
    {
        std::ofstream out(file, std::ios::binary);
        std::string text;
        for (int line = 0; text.size() < FileBytes; ++line)
            text += "line " + std::to_string(line) + " of the file being edited\r\n";
        text.resize(FileBytes);
        out << text;
    }

    double cat = timeCommands({{"cat", file.string()}});
    std::string copy = (directory / "COPY.TXT").string();
    double cp = timeCommands({{"cp", file.string(), copy}, {"sync", copy}});

    double open = 1e9, save = 1e9;
    for (int run = 0; run < Runs; ++run) {
        // A typed key and F2: the whole text is written back; then Esc leaves.
        bench::ScriptedKeys frontend({"x", pc::extendedKey(F2), "\x1b"});
        Machine machine(frontend, dos::defaultDriveConfig(directory), standInPrograms());
        machine.dos().setCurrentDrive(dos::DriveC);
        auto start = Clock::now();
        programs::editProgramMain(machine, "BIG.TXT");
        open = std::min(open, bench::secondsBetween(start, frontend.waits.at(0)));
        save = std::min(save, bench::secondsBetween(frontend.waits.at(1), frontend.waits.at(2)));
    }
    std::uintmax_t saved = std::filesystem::file_size(file);
    bench::Comparison memory = bench::compare(
        [&] {
            return bench::runOurs(directory, "EDIT BIG.TXT", "", {"x", "F2", "ESC"});
        },
        [&] {
            return bench::runProcess({"vim", "-u", "NONE", "-i", "NONE", "-n", "-es", "-c",
                                      "normal! ix", "-c", "wq", file.string()});
        });
    std::filesystem::remove_all(directory);

    std::printf("edit_large_file: open of 10 MB %.1f ms, cat %.1f ms, ratio %.2f\n", open * 1e3,
                cat * 1e3, open / cat);
    std::printf(
        "edit_large_file: save %.1f ms, cp and sync %.1f ms, ratio %.2f (%ju bytes saved)\n",
        save * 1e3, cp * 1e3, save / cp, saved);
    bench::printRow("edit_large_file", "open, a key, save and leave", memory, "EDIT", "vim", 0);
    double megabytes = static_cast<double>(FileBytes) / (1 << 20);
    bench::printMemoryRow("edit_large_file", "EDIT of a 10 MB file", memory.oursPeak,
                          memory.hostPeak, "vim", 2 * megabytes + 8);
    return 0;
}
