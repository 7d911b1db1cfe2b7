// Any bytes as an archive that PKUNZIP unpacks into C:\T: it ends, nothing outside the target
// is created or changed, and the target holds only plain files and directories (no link, no
// device, nothing half-written under a temporary name).
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "frontends/script/script_frontend.h"
#include "fuzz_checks.h"
#include "machine/dos/drive_config.h"
#include "machine/failure.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/temp_tree.h"

namespace {

using namespace quorvex;
using fuzz::FuzzInput;
using fuzz::require;
namespace fs = std::filesystem;

// An unpacked file may grow this large; past it a write fails as a full disk would.
constexpr rlim_t LargestFile = 1 << 20;

// X/drive is C:, X/drive/T the target, X/outside a neighbour an entry might climb into.
struct Fixture {
    testing::TempTree top;
    fs::path drive;
    fs::path target;

    Fixture() {
        top.file("outside/secret.txt", "outside\n");
        top.file("drive/keep.txt", "keep\n");
        drive = top.root() / "drive";
        target = top.directory("drive/T");
        // Writes past the limit fail with EFBIG instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{LargestFile, LargestFile};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

// Every entry below `root` but the target, with the bytes of each file.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip) {
    std::map<std::string, std::string> entries;
    for (auto at = fs::recursive_directory_iterator(root); at != fs::recursive_directory_iterator();
         ++at) {
        if (at->path() == skip) {
            at.disable_recursion_pending();
            continue;
        }
        std::string name = fs::relative(at->path(), root).string();
        entries[name] =
            at->is_regular_file() && !at->is_symlink() ? testing::hostBytes(at->path()) : "";
    }
    return entries;
}

void checkTarget(const fs::path& target) {
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        require(!entry.is_symlink(), "nothing unpacked is a link");
        require(entry.is_regular_file() || entry.is_directory(),
                "only files and directories are unpacked");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture& made = fixture();
    FuzzInput input(data, size);
    const char* const options[] = {"-d -o", "-o", "-t", "-v", "-d"};
    std::string tail = options[input.choice(std::size(options))];
    std::string_view archive = input.rest();
    {
        std::ofstream file(made.drive / "IN.ZIP", std::ios::binary | std::ios::trunc);
        file.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    }
    fs::remove_all(made.target);
    fs::create_directory(made.target);
    auto before = snapshot(made.top.root(), made.target);

    ScriptFrontend script;
    // Answers for the questions an unpack may ask.
    for (char answer : std::string_view("ynYNaq\r")) script.key(answer, 1);
    Machine machine(script, dos::defaultDriveConfig(made.drive), standInPrograms());
    machine.dos().setCurrentDrive(dos::DriveC);
    try {
        machine.exec("Z:\\PKUNZIP.EXE", tail + " IN.ZIP C:\\T");
    } catch (const ScriptExhausted&) {
        // It asked more than the answers given.
    } catch (const Failure&) {
    }

    require(snapshot(made.top.root(), made.target) == before,
            "nothing outside the target is created or changed");
    checkTarget(made.target);
    return 0;
}
