// CHKDSK: a drive's space and what its files and directories take. A drive whose disk is an
// image is checked for real, chain by chain, and mended with /F; for a host directory the
// space comes from the host and the rest from a walk that holds one directory at a time.
#include <algorithm>
#include <string>

#include "machine/ascii.h"
#include "machine/dos/disk_sectors.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/programs/disk/console_text.h"
#include "machine/programs/disk/disk_programs.h"
#include "machine/programs/disk/fat_check.h"

namespace quorvex::programs {

namespace {

// Conventional memory as the machine has it.
constexpr std::uint64_t TotalMemory = 655360, FreeMemory = 602096;
constexpr std::size_t LeastWidth = 13;

struct Usage : VolumeUsage {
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
    if (usage.badBytes > 0) line(usage.badBytes, "bytes in bad sectors");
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

// The figures of a checked volume, as the FAT has them.
void reportVolume(dos::Process& process, const FatCheck& check) {
    const dos::fat::Geometry& geometry = check.geometry();
    dos::DiskSpace space;
    space.bytesPerCluster = geometry.clusterBytes();
    space.totalBytes = std::uint64_t{geometry.clusterCount()} * space.bytesPerCluster;
    space.freeBytes = std::uint64_t{check.freeUnits()} * space.bytesPerCluster;
    Usage usage;
    static_cast<VolumeUsage&>(usage) = check.usage();
    report(process, space, usage);
}

// What the check found, each with DOS's line; with /F each is mended.
void reportFaults(dos::Process& process, FatCheck& check, bool fix) {
    if (!check.anyError()) return;
    if (!fix) {
        sayLine(process, "");
        sayLine(process, "Errors found, F parameter not specified");
        sayLine(process, "Corrections will not be written to disk");
    }
    sayLine(process, "");
    if (check.copiesDiffer())
        sayLine(process, "File allocation table copies differ: the first copy is used.");
    for (const EntryFault& fault : check.faults()) {
        sayLine(process, fault.path);
        sayLine(process, "   " + fault.problem);
    }
    std::uint64_t lostBytes = std::uint64_t{check.lostUnits()} * check.geometry().clusterBytes();
    bool convert = false;
    if (check.lostChains() > 0) {
        sayLine(process, grouped(check.lostUnits(), 8) + " lost allocation units found in " +
                             std::to_string(check.lostChains()) + " chains.");
        if (fix) {
            process.writeOutput("Convert lost chains to files (Y/N)?");
            std::string answer = answerKey(process);
            convert = answer == "y" || answer == "Y";
        } else {
            sayLine(process, grouped(lostBytes, 11) + " bytes disk space would be freed");
        }
    }
    if (!fix) return;
    std::size_t recovered = check.repair(convert);
    if (check.lostChains() == 0) return;
    sayLine(process, grouped(lostBytes, 11) +
                         (convert ? " bytes in " + std::to_string(recovered) + " recovered files"
                                  : std::string(" bytes disk space freed")));
}

int checkImage(dos::Process& process, int drive, dos::DiskSectors& disk, bool fix) {
    char letter = static_cast<char>('A' + drive);
    FatCheck check(disk, letter);
    if (!check.isVolume()) {
        sayLine(process, "Probable non-DOS disk: " + check.problem() + ".");
        return 1;
    }
    volumeLines(process, drive);
    if (check.cutShort()) {
        std::string text = check.cutShortText();
        text[0] = asciiUpper(text[0]);
        sayLine(process, text + ".");
        if (fix) sayLine(process, "Corrections will not be written to disk");
        fix = false;
    }
    bool errors = check.anyError() || check.cutShort();
    reportFaults(process, check, fix);
    if (errors && fix) {
        // The figures as the mended disk now has them.
        FatCheck mended(disk, letter);
        reportVolume(process, mended);
    } else {
        reportVolume(process, check);
    }
    return errors && !fix ? 1 : 0;
}

}  // namespace

int chkdskMain(dos::Process& process, std::string_view commandTail) {
    dos::Dos& dos = process.dos();
    int drive = dos.currentDrive();
    bool fix = false;
    for (const std::string& word : interpreter::splitArguments(commandTail)) {
        if (word.front() == '/') {
            // /V lists nothing more here: every name a listing shows is a sound one.
            fix = fix || equalsIgnoringCase(word, "/F");
            continue;
        }
        drive = driveOfArgument(word);
        if (drive < 0 || !dos.driveExists(drive)) {
            sayLine(process, "Invalid drive specification");
            return 1;
        }
    }
    char letter = static_cast<char>('A' + drive);
    try {
        if (dos::DiskSectors* disk = dos.diskSectors(drive))
            return checkImage(process, drive, *disk, fix);
        dos::DiskSpace space = dos.diskSpace(drive);
        if (space.bytesPerCluster == 0) space.bytesPerCluster = 512;
        volumeLines(process, drive);
        Usage usage = countUsage(process, drive, space.bytesPerCluster);
        report(process, space, usage);
    } catch (const Failure& failure) {
        sayLine(process, failureMessage(failure.code(), letter));
        return 1;
    }
    return 0;
}

}  // namespace quorvex::programs
