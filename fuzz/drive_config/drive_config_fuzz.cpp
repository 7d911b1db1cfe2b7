// QUORVEX_DRIVES as the environment can hold it: refused with a message that says so, or a
// table whose system drive is Z: alone and whose fixed drives are directories; that table,
// written back, reads back the same.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "machine/dos/drive_config.h"
#include "support/temp_tree.h"

namespace {

using namespace quorvex::dos;
using quorvex::fuzz::require;
using quorvex::testing::TempTree;

// The names cover a plain directory, one with a space inside and a nested one, so relative paths
// in the input have something to resolve to.
struct StartDirectory {
    TempTree tree;
    StartDirectory() {
        tree.directory("a");
        tree.directory("b c");
        tree.directory("d/e");
    }
};

// Built on the first call and kept for the whole process, so the inputs share one tree and the
// target must not change it.
const TempTree& startDirectory() {
    static StartDirectory made;
    return made.tree;
}

// Paths that the text form cannot carry are left out of the round trip.
bool writable(const std::filesystem::path& path) {
    // The path must not be empty, since front() and back() need a character; textOf skips empty
    // paths first. A space inside, as in "b c", is fine.
    std::string text = path.string();
    return text.find(';') == std::string::npos && text.front() != ' ' && text.front() != '\t' &&
           text.back() != ' ' && text.back() != '\t';
}

// Gives no text at all if even one path cannot be written, because a partial table would not
// compare equal.
std::optional<std::string> textOf(const DriveConfig& config) {
    std::string text;
    for (int drive = 0; drive < 26; ++drive) {
        if (!config[drive] || config[drive]->kind == DriveMapping::Kind::System) continue;
        if (config[drive]->hostPath.empty()) continue;  // a removable drive as it starts
        if (!writable(config[drive]->hostPath)) return std::nullopt;
        text += static_cast<char>('A' + drive);
        text += '=';
        // The partition is tested first because a partitioned drive is also an image: partition 5
        // on drive 0 gives "A=partition:5:" and then the path. A fixed directory gets no prefix.
        if (config[drive]->partition != 0) {
            text += "partition:" + std::to_string(config[drive]->partition) + ":";
        } else if (config[drive]->disk == DriveMapping::Disk::Image) {
            text += "image:";
        } else if (config[drive]->kind == DriveMapping::Kind::Removable) {
            text += "removable:";
        }
        text += config[drive]->hostPath.string() + ';';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An environment variable ends at its first NUL.
    std::string text(reinterpret_cast<const char*>(data), size);
    // Cutting works on the copy because the fuzzer's bytes need not end in a NUL, while a
    // std::string's do.
    text = text.c_str();
    const std::filesystem::path& start = startDirectory().root();
    DriveConfig config;
    try {
        config = parseDriveConfig(text, start);
    } catch (const DriveConfigError& error) {
        require(std::string_view(error.what()).substr(0, 16) == "QUORVEX_DRIVES: ",
                "a refusal names the variable");
        return 0;
    }
    for (int drive = 0; drive < 26; ++drive) {
        if (!config[drive]) continue;
        const DriveMapping& mapping = *config[drive];
        require((mapping.kind == DriveMapping::Kind::System) == (drive == DriveZ),
                "Z: and only Z: is the system drive");
        if (mapping.kind == DriveMapping::Kind::System) continue;
        // This comes before the path checks, as an empty path is not absolute.
        if (mapping.hostPath.empty()) {
            require(mapping.kind == DriveMapping::Kind::Removable,
                    "only a drive with no disk "
                    "has no directory");
            continue;
        }
        require(mapping.hostPath.is_absolute() &&
                    mapping.hostPath == mapping.hostPath.lexically_normal(),
                "a drive's directory is absolute and normal");
        require(mapping.partition == 0 || mapping.disk == DriveMapping::Disk::Image,
                "only an image has partitions");
        if (mapping.disk == DriveMapping::Disk::Image) {
            // Drives count from 0 for A:, so an image on drive 2 (C:) must not be removable.
            require((mapping.kind == DriveMapping::Kind::Removable) == (drive <= 1),
                    "an image is a diskette on A: and B: alone");
        } else if (mapping.kind == DriveMapping::Kind::Fixed) {
            require(std::filesystem::is_directory(mapping.hostPath),
                    "a fixed drive is a directory");
        }
    }
    require(config[DriveC].has_value(), "C: is always there");

    std::optional<std::string> written = textOf(config);
    if (!written) return 0;
    // Outside the try on purpose: a refusal here escapes and counts as a failure. Drives that
    // textOf left out must come back from the parser by themselves.
    DriveConfig again = parseDriveConfig(*written, start);
    require(again == config, "a table written back reads back the same");
    return 0;
}
