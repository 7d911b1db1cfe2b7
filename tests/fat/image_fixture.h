#pragma once
// A Dos whose A: is a FAT image file, beside the host's own FAT tools as oracles: mtools
// (mformat, mcopy, mdir, mtype) and dosfstools' checker (fsck.fat -n). C: is a real
// temporary tree; every host call goes through fault host calls a test can arm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/script/script_frontend.h"
#include "machine/dos/dos.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/fault_host_calls.h"
#include "support/host_run.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

// Bytes that show a misplaced cluster: no two 512-byte blocks alike.
inline std::string patterned(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

class ImageFixture : public ::testing::Test {
  public:
    ImageFixture() : image(tree.root() / "disk.img") {
        // Images of any geometry, not only those a real drive could read.
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        tree.directory("c");
    }

    dos::DriveConfig driveConfig() {
        dos::DriveConfig config = dos::defaultDriveConfig(tree.root() / "c");
        config[dos::DriveA] = dos::DriveMapping{dos::DriveMapping::Kind::Removable, image,
                                                dos::DriveMapping::Disk::Image};
        return config;
    }

    // A DOS of its own.
    void startDos() {
        machine.reset();
        machineDos = std::make_unique<dos::Dos>(driveConfig(),
                                                std::vector<std::string>{"COMMAND.COM"}, host);
        machineDos->setCurrentDrive(dos::DriveC);
    }
    // A whole machine, for command lines; its DOS is the one the test uses.
    void startMachine() {
        machineDos.reset();
        machine = std::make_unique<Machine>(script, driveConfig(), standInPrograms(), host);
        machine->video().setMode(pc::VideoMode::Grid80x60);
        machine->dos().setCurrentDrive(dos::DriveC);
    }
    // One command line through the interpreter, as the shell runs it, on a cleared screen.
    void run(std::string_view line) {
        if (!machine) startMachine();
        machine->video().clear();
        machine->video().setCursor(1, 1);
        commandInterpreterMain(*machine, "/C " + std::string(line));
    }
    std::string screen() { return screenDump(machine->video()); }
    bool shows(std::string_view text) {
        for (int number = 1; number <= machine->video().rows(); ++number)
            if (trimmedRow(machine->video(), number).find(text) != std::string::npos) return true;
        return false;
    }

    dos::Dos& dos() {
        if (machine) return machine->dos();
        if (!machineDos) startDos();
        return *machineDos;
    }

    // An mtools command on the image: `mtools("mdir -b", "::/SUB")`.
    HostRun mtools(const std::string& command, const std::string& arguments = "::") {
        return hostRun(tree.root(), command + " -i " + shellWord(image.string()) + " " + arguments);
    }

    // A blank image, as mformat makes it: `blankImage("-f 1440 -v LABEL")`.
    void blankImage(const std::string& options = "-f 1440") {
        std::filesystem::remove(image);
        HostRun made = mtools("mformat -C " + options);
        ASSERT_EQ(made.status, 0) << made.output;
    }

    // A file put on the image by mtools.
    void putFile(const std::string& imagePath, const std::string& bytes) {
        std::filesystem::path source = tree.file("staged/file", bytes);
        HostRun copied =
            mtools("mcopy -o", shellWord(source.string()) + " " + shellWord("::" + imagePath));
        ASSERT_EQ(copied.status, 0) << copied.output;
    }
    void putDirectory(const std::string& imagePath) {
        HostRun made = mtools("mmd", shellWord("::" + imagePath));
        ASSERT_EQ(made.status, 0) << made.output;
    }

    // A file's bytes as mtools reads them off the image.
    std::string mtoolsBytes(const std::string& imagePath) {
        return mtools("mcopy -n", shellWord("::" + imagePath) + " -").output;
    }

    // Every file and directory on the image, long names first, as mtools lists them:
    // "::/SUB/", "::/SUB/a file.txt".
    std::set<std::string> mtoolsTree() {
        std::set<std::string> names;
        std::istringstream lines(mtools("mdir -/ -b -a").output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("::/", 0) == 0) names.insert(line);
        return names;
    }

    // The same, as this Dos lists them.
    std::set<std::string> dosTree(const std::string& directory = "A:\\",
                                  const std::string& shown = "::/") {
        std::set<std::string> names;
        for (const dos::DirectoryEntry& entry : dos().listDirectory(directory)) {
            if (entry.name == "." || entry.name == "..") continue;
            std::string path = shown + entry.longName;
            if (!entry.attributes.directory) {
                names.insert(path);
                continue;
            }
            names.insert(path + "/");
            names.merge(dosTree(directory + entry.name + "\\", path + "/"));
        }
        return names;
    }

    // Damage done by hand, as a test wants it.
    void patch(std::uint64_t offset, const std::string& bytes) {
        std::fstream file(image, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A 1.44M diskette's FAT12 entry `cluster`, in the first copy or in both.
    static constexpr std::uint64_t Fat1 = 512, Fat2 = 10 * 512, Root = 19 * 512, Data = 33 * 512;
    void setFat(std::uint32_t cluster, std::uint32_t value, bool bothCopies = true) {
        for (std::uint64_t fat : {Fat1, Fat2}) {
            if (fat == Fat2 && !bothCopies) break;
            std::uint64_t at = fat + cluster + cluster / 2;
            std::string pair = hostBytes(image).substr(at, 2);
            std::uint32_t old =
                static_cast<unsigned char>(pair[0]) | static_cast<unsigned char>(pair[1]) << 8;
            std::uint32_t now =
                cluster % 2 == 0 ? (old & 0xF000) | value : (old & 0x000F) | value << 4;
            patch(at, std::string{static_cast<char>(now & 0xFF), static_cast<char>(now >> 8)});
        }
    }

    // A blank 1.44M image as dosfstools makes it.
    void mkfsImage() {
        std::filesystem::remove(image);
        HostRun made = hostRun(tree.root(), "mkfs.fat -C " + shellWord(image.string()) + " 1440");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    // Where the entry of a path of raw 8.3 names ("SUB        ") lies on a 1.44M image whose
    // directories fill a cluster each.
    std::uint64_t entryAt(const std::vector<std::string>& rawNames) {
        std::string bytes = hostBytes(image);
        std::uint64_t directory = Root, slots = 224, at = 0;
        for (const std::string& name : rawNames) {
            at = 0;
            for (std::uint64_t slot = 0; slot < slots && !at; ++slot)
                if (bytes.compare(directory + slot * 32, 11, name) == 0) at = directory + slot * 32;
            if (!at) return 0;
            directory = Data + (clusterAt(at) - 2) * 512;
            slots = 16;
        }
        return at;
    }
    std::uint32_t clusterAt(std::uint64_t entry) {
        std::string bytes = hostBytes(image).substr(entry + 26, 2);
        return static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
    }
    void setClusterAt(std::uint64_t entry, std::uint32_t cluster) {
        patch(entry + 26,
              std::string{static_cast<char>(cluster & 0xFF), static_cast<char>(cluster >> 8)});
    }

    // dosfstools finds nothing wrong.
    ::testing::AssertionResult checkerFindsNothing() {
        HostRun checked = hostRun(tree.root(), "fsck.fat -n " + shellWord(image.string()));
        // A clean check prints its banner and one summary line.
        std::size_t lines = 0;
        for (char character : checked.output) lines += character == '\n';
        if (checked.status == 0 && lines <= 2) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "fsck.fat -n says:\n" << checked.output;
    }

    TempTree tree;                // C: is its "c"; the image lies beside it
    std::filesystem::path image;  // behind A:
    FaultHostCalls host;
    ScriptFrontend script;
    std::unique_ptr<dos::Dos> machineDos;
    std::unique_ptr<Machine> machine;
};

}  // namespace quorvex::testing
