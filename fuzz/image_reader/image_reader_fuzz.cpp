// A disk image as anyone may hand it over: its tree is walked, every file read, its label,
// serial and space asked for, and a few changes made, all without a crash or a hang; every
// refusal is a DOS failure. The walk after the changes still ends.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_checks.h"
#include "machine/dos/dos.h"
#include "support/temp_tree.h"

namespace {

using namespace quorvex;
using quorvex::fuzz::require;

const testing::TempTree& workTree() {
    static testing::TempTree tree;
    return tree;
}

// Each file of the tree read to its end; how many entries the walk met.
std::size_t readEverything(dos::Dos& dos) {
    std::size_t entries = 0;
    try {
        dos.walk("A:\\", [&](const dos::WalkEvent& event) {
            require(++entries < 100000, "a walk ends");
            if (event.kind != dos::WalkEvent::Kind::File) return dos::WalkStep::Continue;
            try {
                dos::File file = dos.openFile(event.path, dos::OpenMode::Read);
                char buffer[4096];
                std::uint64_t total = 0;
                for (std::size_t got; (got = file.read(buffer, sizeof buffer)) > 0;) total += got;
                require(total == event.entry.size, "a file reads as long as its entry says");
            } catch (const Failure&) {
                // A damaged file is refused, not read.
            }
            return dos::WalkStep::Continue;
        });
    } catch (const Failure&) {
        // An image that is no FAT volume at all.
    }
    return entries;
}

template <typename Change>
void tryChange(Change change) {
    try {
        change();
    } catch (const Failure&) {
        // Refused: a full, damaged or odd disk.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::path image = workTree().root() / "fuzz.img";
    {
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    dos::DriveConfig config = dos::defaultDriveConfig(workTree().root());
    config[dos::DriveA] = dos::DriveMapping{dos::DriveMapping::Kind::Removable, image,
                                            dos::DriveMapping::Disk::Image};
    // The disk's first logical partition too, through whatever chain of links it holds.
    config[1] = dos::DriveMapping{dos::DriveMapping::Kind::Removable, image,
                                  dos::DriveMapping::Disk::Image, 5};
    dos::Dos dos(config, {"COMMAND.COM"});
    dos.volumeLabel(1);
    tryChange([&] { dos.diskSpace(1); });
    tryChange([&] { dos.listDirectory("B:\\"); });
    dos.volumeLabel(dos::DriveA);
    dos.volumeSerial(dos::DriveA);
    tryChange([&] { dos.diskSpace(dos::DriveA); });
    readEverything(dos);

    tryChange([&] { dos.makeDirectory("A:\\NEW DIRECTORY"); });
    tryChange(
        [&] { dos.replaceFile("A:\\NEW DIRECTORY\\a new file.txt", std::string(3000, 'x')); });
    tryChange([&] {
        dos::File file = dos.openFile("A:\\APPENDED.TXT", dos::OpenMode::Append);
        file.write("more");
        file.close();
    });
    tryChange([&] { dos.rename("A:\\APPENDED.TXT", "A:\\renamed to a long name"); });
    tryChange([&] { dos.deleteFiles("A:\\*.*"); });
    tryChange([&] { dos.removeTree("A:\\NEW DIRECTORY", dos::TreeTop::Removed, [] {}); });
    readEverything(dos);
    dos.flush();
    return 0;
}
