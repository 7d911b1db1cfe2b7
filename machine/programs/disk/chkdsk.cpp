// CHKDSK: the drive's space from the host, and what its files and directories take, counted
// in a walk that holds one directory at a time.
#include <algorithm>
#include <string>

#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/messages.h"
#include "machine/programs/disk/console_text.h"
#include "machine/programs/disk/disk_programs.h"

namespace quorvex::programs {

namespace {

// Conventional memory as the machine has it.
constexpr std::uint64_t TotalMemory = 655360, FreeMemory = 602096;
constexpr std::size_t LeastWidth = 13;

struct Usage {
    std::uint64_t hiddenFiles = 0, hiddenBytes = 0;
    std::uint64_t directories = 0, directoryBytes = 0;
    std::uint64_t userFiles = 0, userBytes = 0;
    std::uint64_t unreadable = 0;  // directories whose entries could not be read
};

// What a file takes on the disk: whole allocation units.
std::uint64_t allocated(std::uint64_t size, std::uint64_t unit) {
    return (size + unit - 1) / unit * unit;
}

Usage countUsage(dos::Process& process, int drive, std::uint64_t unit) {
    Usage usage;
    std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    dos::ListOptions options;
    // Hidden as the host has it (a name beginning with a dot), as DIR tells it without /A:
    // one host call less for every file.
    options.detail = dos::AttributeDetail::Host;
    process.dos().walk(
        root,
        [&](const dos::WalkEvent& event) {
            process.keepAlive();
            switch (event.kind) {
                case dos::WalkEvent::Kind::File:
                    if (event.entry.attributes.hidden || event.entry.attributes.system) {
                        ++usage.hiddenFiles;
                        usage.hiddenBytes += allocated(event.entry.size, unit);
                    } else {
                        ++usage.userFiles;
                        usage.userBytes += allocated(event.entry.size, unit);
                    }
                    break;
                case dos::WalkEvent::Kind::EnterDirectory:
                    ++usage.directories;
                    usage.directoryBytes += unit;
                    break;
                case dos::WalkEvent::Kind::Unreadable:
                    ++usage.unreadable;
                    break;
                case dos::WalkEvent::Kind::LinkedDirectory:
                case dos::WalkEvent::Kind::LeaveDirectory:
                    break;
            }
            return dos::WalkStep::Continue;
        },
        options);
    return usage;
}

void volumeLines(dos::Process& process, int drive) {
    dos::Dos& dos = process.dos();
    std::string label = dos.volumeLabel(drive);
    if (!label.empty()) sayLine(process, "Volume " + label);
    std::uint32_t serial = dos.volumeSerial(drive);
    if (serial != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                      static_cast<unsigned>(serial & 0xFFFF));
        sayLine(process, "Volume Serial Number is " + std::string(number));
    }
}

void report(dos::Process& process, const dos::DiskSpace& space, const Usage& usage) {
    std::uint64_t unit = space.bytesPerCluster;
    // The numbers stand in one column, as wide as the largest of them needs.
    std::size_t width = std::max(LeastWidth, grouped(space.totalBytes).size());
    auto line = [&](std::uint64_t number, const std::string& text) {
        sayLine(process, grouped(number, width) + " " + text);
    };
    sayLine(process, "");
    line(space.totalBytes, "bytes total disk space");
    if (usage.hiddenFiles > 0)
        line(usage.hiddenBytes, "bytes in " + std::to_string(usage.hiddenFiles) + " hidden files");
    if (usage.directories > 0)
        line(usage.directoryBytes,
             "bytes in " + std::to_string(usage.directories) + " directories");
    line(usage.userBytes, "bytes in " + std::to_string(usage.userFiles) + " user files");
    line(space.freeBytes, "bytes available on disk");
    sayLine(process, "");
    line(unit, "bytes in each allocation unit");
    line(space.totalBytes / unit, "total allocation units on disk");
    line(space.freeBytes / unit, "available allocation units on disk");
    sayLine(process, "");
    line(TotalMemory, "total bytes memory");
    line(FreeMemory, "bytes free");
    if (usage.unreadable > 0)
        sayLine(process, std::to_string(usage.unreadable) +
                             " directories could not be read and are not counted");
}

}  // namespace

int chkdskMain(dos::Process& process, std::string_view commandTail) {
    dos::Dos& dos = process.dos();
    int drive = dos.currentDrive();
    for (const std::string& word : interpreter::splitArguments(commandTail)) {
        if (word.front() == '/') continue;  // /F and /V: nothing to fix, every name is fine
        drive = driveOfArgument(word);
        if (drive < 0 || !dos.driveExists(drive)) {
            sayLine(process, "Invalid drive specification");
            return 1;
        }
    }
    char letter = static_cast<char>('A' + drive);
    try {
        dos::DiskSpace space = dos.diskSpace(drive);
        if (space.bytesPerCluster == 0) space.bytesPerCluster = 512;
        volumeLines(process, drive);
        Usage usage = countUsage(process, drive, space.bytesPerCluster);
        report(process, space, usage);
    } catch (const Failure& failure) {
        sayLine(process, interpreter::failureMessage(failure.code(), letter));
        return 1;
    }
    return 0;
}

}  // namespace quorvex::programs
