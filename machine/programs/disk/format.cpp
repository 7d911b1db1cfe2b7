// FORMAT: a removable drive's diskette made anew, at the size asked for or else at its own. A
// diskette that is an image gets a real FAT volume written on it; one that is a host directory
// is emptied. Fixed drives, and images of no diskette's size, are never formatted.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/dos/disk_sectors.h"
#include "machine/dos/fat/boot_sector.h"
#include "machine/dos/fat/new_volume.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/programs/disk/console_text.h"
#include "machine/programs/disk/disk_programs.h"

namespace quorvex::programs {

namespace {

constexpr char Enter = 13, Escape = 27;
constexpr std::size_t LabelLength = 11;

// The diskette sizes FORMAT knows: how they are named and what they hold.
struct Capacity {
    const char* shown;                 // "1.44M", as FORMAT's progress names it
    const char* named;                 // "1.44 MB", as its question does
    std::array<const char*, 4> names;  // what /F: takes for it
    dos::fat::Diskette diskette;       // its layout
};
constexpr std::array<Capacity, 8> Capacities = {{
    {"1.44M", "1.44 MB", {"1440", "1.44", "1.44M", "1440K"}, dos::fat::Diskette::HighDensity35},
    {"720K", "720 KB", {"720", "720K", "", ""}, dos::fat::Diskette::DoubleDensity35},
    {"1.2M", "1.2 MB", {"1200", "1.2", "1.2M", "1200K"}, dos::fat::Diskette::HighDensity525},
    {"360K", "360 KB", {"360", "360K", "", ""}, dos::fat::Diskette::DoubleDensity525},
    {"2.88M", "2.88 MB", {"2880", "2.88", "2.88M", "2880K"}, dos::fat::Diskette::ExtraDensity35},
    {"160K", "160 KB", {"160", "160K", "", ""}, dos::fat::Diskette::SingleSided8},
    {"180K", "180 KB", {"180", "180K", "", ""}, dos::fat::Diskette::SingleSided9},
    {"320K", "320 KB", {"320", "320K", "", ""}, dos::fat::Diskette::DoubleSided8},
}};
constexpr std::size_t DefaultCapacity = 0;

dos::fat::Geometry geometryOf(std::size_t capacity) {
    return dos::fat::disketteGeometry(Capacities[capacity].diskette);
}

// The layout switches of old drives: /T:tracks /N:sectors, /1 one side, /4 and /8.
struct Layout {
    std::optional<unsigned> tracks, sectors;
    bool oneSide = false, quarter = false, eight = false;
    bool given() const { return tracks || sectors || oneSide || quarter || eight; }
};

struct Request {
    int drive = -1;
    std::optional<std::size_t> capacity;  // asked for; none: the disk's own
    std::optional<std::string> label;     // /V:label
};

// Gives the index into Capacities, not the entry. A known name without characters never matches,
// so a bare "/F:" is refused and not taken for some size.
std::optional<std::size_t> capacityNamed(std::string_view name) {
    for (std::size_t index = 0; index < Capacities.size(); ++index)
        for (const char* known : Capacities[index].names)
            if (*known && equalsIgnoringCase(name, known)) return index;
    return std::nullopt;
}

// The diskette the layout switches describe: /4 and /8 are 40 tracks of 9 or 8 sectors.
std::optional<std::size_t> capacityLaidOut(const Layout& layout) {
    unsigned tracks =
        layout.tracks.value_or(layout.quarter || layout.eight || layout.oneSide ? 40 : 80);
    unsigned sectors = layout.sectors.value_or(layout.eight ? 8 : tracks == 40 ? 9 : 18);
    unsigned heads = layout.oneSide ? 1 : 2;
    for (std::size_t index = 0; index < Capacities.size(); ++index) {
        dos::fat::Geometry geometry = geometryOf(index);
        if (geometry.sectorsPerTrack == sectors && geometry.heads == heads &&
            geometry.totalSectors == tracks * sectors * heads)
            return index;
    }
    return std::nullopt;
}

std::optional<unsigned> numberOf(std::string_view digits) {
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return static_cast<unsigned>(std::stoul(std::string(digits)));
}

// The request, or the message that refuses the command line.
std::optional<Request> parseRequest(dos::Process& process, std::string_view tail) {
    Request request;
    Layout layout;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        std::string upper = upperCase(word);
        if (upper.front() != '/') {
            int drive = driveOfArgument(word);
            if (drive < 0 || request.drive >= 0) {
                sayLine(process, "Invalid parameter - " + word);
                return std::nullopt;
            }
            request.drive = drive;
        } else if (upper == "/U" || upper == "/Q") {
            // Unconditional and quick are one here: nothing is kept to unformat.
        } else if (upper == "/S" || upper == "/B") {
            sayLine(process, "No system files to transfer: " + upper +
                                 " is not available, as this system starts from no diskette");
            return std::nullopt;
        } else if (upper == "/4" || upper == "/8" || upper == "/1") {
            (upper == "/4" ? layout.quarter : upper == "/8" ? layout.eight : layout.oneSide) = true;
        } else if (upper.rfind("/T:", 0) == 0 || upper.rfind("/N:", 0) == 0) {
            std::optional<unsigned> number = numberOf(std::string_view(upper).substr(3));
            if (!number) {
                sayLine(process, "Parameter value not allowed - " + word.substr(1));
                return std::nullopt;
            }
            (upper[1] == 'T' ? layout.tracks : layout.sectors) = *number;
        } else if (upper.rfind("/F:", 0) == 0) {
            std::optional<std::size_t> capacity = capacityNamed(upper.substr(3));
            if (!capacity) {
                sayLine(process, "Parameter value not allowed - " + word.substr(1));
                return std::nullopt;
            }
            request.capacity = *capacity;
        } else if (upper.rfind("/V:", 0) == 0) {
            request.label = word.substr(3, LabelLength);
        } else {
            sayLine(process, "Invalid switch - " + word);
            return std::nullopt;
        }
    }
    if (request.drive < 0 || layout.tracks.has_value() != layout.sectors.has_value()) {
        sayLine(process, "Required parameter missing");
        return std::nullopt;
    }
    if (layout.given()) {
        if (request.capacity) {
            sayLine(process, "Parameters not compatible");
            return std::nullopt;
        }
        request.capacity = capacityLaidOut(layout);
        if (!request.capacity) {
            sayLine(process, "Parameters not supported by drive");
            return std::nullopt;
        }
    }
    return request;
}

std::string letterOf(int drive) {
    return std::string(1, static_cast<char>('A' + drive)) + ":";
}

void terminated(dos::Process& process) {
    sayLine(process, "Format terminated.");
}

// Waits for Enter; false when Esc (or the end of redirected input) abandons the format.
bool diskInserted(dos::Process& process, int drive, const Capacity& capacity) {
    sayLine(process, "Insert new diskette for drive " + letterOf(drive));
    process.writeOutput("and press ENTER when ready to format the " + std::string(capacity.named) +
                        " diskette in drive " + std::string(1, static_cast<char>('A' + drive)) +
                        "...");
    for (;;) {
        std::string key = process.readInput();
        if (key.empty() || key == std::string(1, Escape)) {
            process.writeOutput("\r\n");
            return false;
        }
        if (key == std::string(1, Enter) || key == "\n") {
            process.writeOutput("\r\n");
            return true;
        }
    }
}

// The carriage return puts each figure over the one before, so the caller must end the line when
// done. The figure is rounded down, so 3 of 8 shows 37. A total of zero counts as finished, which
// also avoids dividing by it.
void showPercent(dos::Process& process, std::size_t done, std::size_t total) {
    std::size_t percent = total == 0 ? 100 : done * 100 / total;
    process.writeOutput("\r" + std::to_string(percent) + " percent completed.");
}

// Removes everything on the diskette, counting the percent by the entries of its root.
bool emptyDiskette(dos::Process& process, int drive) {
    dos::Dos& dos = process.dos();
    std::string root = letterOf(drive) + "\\";
    // The drive goes back to its root first, since the directory it stood in may be among those
    // removed.
    dos.changeDirectory(root);
    std::vector<dos::DirectoryEntry> entries = dos.listDirectory(root);
    std::size_t total = entries.size(), done = 0;
    showPercent(process, 0, total);
    for (const dos::DirectoryEntry& entry : entries) {
        // The first entry that cannot be removed ends the work. Those before it are already gone,
        // and the rest stay as they were.
        std::optional<dos::RemovalStop> stop = dos.removeTree(
            root + entry.name, dos::TreeTop::Removed, [&process] { process.keepAlive(); });
        if (stop) {
            process.writeOutput("\r\n");
            sayLine(process, "Cannot remove " + stop->path + ": " +
                                 failureMessage(stop->failure, 'A' + drive));
            return false;
        }
        showPercent(process, ++done, total);
    }
    // Names the directory listing passes over (broken links, say) go as well.
    if (std::optional<dos::RemovalStop> stop =
            dos.removeTree(root, dos::TreeTop::Kept, [&process] { process.keepAlive(); })) {
        process.writeOutput("\r\n");
        sayLine(process,
                "Cannot remove " + stop->path + ": " + failureMessage(stop->failure, 'A' + drive));
        return false;
    }
    // An empty root never enters the loop, and this brings every case to the same last line.
    showPercent(process, total, total);
    process.writeOutput("\r\n");
    return true;
}

void showFigures(dos::Process& process, std::uint32_t serial, const dos::DiskSpace& space) {
    char number[16];
    // The high half comes first: 0x1A2B3C4D is shown as 1A2B-3C4D.
    std::snprintf(number, sizeof number, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    sayLine(process, "");
    sayLine(process, grouped(space.totalBytes, 13) + " bytes total disk space");
    sayLine(process, grouped(space.freeBytes, 13) + " bytes available on disk");
    sayLine(process, "");
    sayLine(process, grouped(space.bytesPerCluster, 13) + " bytes in each allocation unit.");
    // The units follow from the free bytes: 1457664 bytes in units of 512 make 2847.
    // bytesPerCluster must not be zero.
    sayLine(process, grouped(space.freeBytes / space.bytesPerCluster, 13) +
                         " allocation units available on disk.");
    sayLine(process, "");
    sayLine(process, "Volume Serial Number is " + std::string(number));
}

// The label typed (or given with /V:), as the volume keeps it; asked again while it holds a
// character no label may have.
std::string askLabel(dos::Process& process, const std::optional<std::string>& given) {
    constexpr std::string_view Question = "Volume label (11 characters, ENTER for none)? ";
    std::optional<std::string> typed = given;
    // A label from the command line is shown as if it had been typed at the question. If it is
    // refused, `typed` is cleared and the next round asks for one.
    for (;;) {
        if (typed) {
            sayLine(process, std::string(Question) + *typed);
        } else {
            process.writeOutput(Question);
            typed = answerLine(process, LabelLength);
        }
        if (std::optional<std::string> label = dos::fat::volumeLabelOf(trimmed(*typed)))
            return *label;
        sayLine(process, "Invalid characters in volume label");
        // Redirected input gets one try: a label refused there means no label, not another
        // question.
        if (process.inputRedirected() && !given) return {};
        typed.reset();
    }
}

// A serial number of its own for each format, from the moment it is made, as DOS's are.
std::uint32_t newSerial() {
    // Kept between calls so that formatting another diskette in the same run can be told from the
    // last one.
    static std::uint32_t last = 0;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::uint64_t ticks = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // The shift folds the upper bits of the clock into the lower ones before the cut to 32 bits.
    // Multiplying by an odd number keeps different folded values different.
    std::uint32_t serial = static_cast<std::uint32_t>(ticks ^ ticks >> 29) * 2654435761u;
    // The substitute can never equal `last`: 69068 * last is even, so adding 1 cannot bring it
    // round to zero in 32 bits. With `last` still 0 it gives 1.
    if (serial == 0 || serial == last) serial = last * 69069u + 1;
    last = serial;
    return serial;
}

// A diskette that is an image: every track written, then a new, empty FAT volume of the size
// asked for, with its label.
bool formatImage(dos::Process& process, const Request& request, std::size_t capacityIndex,
                 dos::DiskSectors& disk) {
    const Capacity& capacity = Capacities[capacityIndex];
    dos::fat::Geometry geometry = geometryOf(capacityIndex);
    sayLine(process, "");
    sayLine(process, "Formatting " + std::string(capacity.shown));
    disk.resize(geometry.volumeBytes());
    std::uint64_t cylinderBytes =
        std::uint64_t{geometry.sectorsPerTrack} * geometry.heads * geometry.bytesPerSector;
    std::size_t cylinders = static_cast<std::size_t>(geometry.volumeBytes() / cylinderBytes);
    std::string blank(cylinderBytes, '\0');
    for (std::size_t cylinder = 0; cylinder < cylinders; ++cylinder) {
        showPercent(process, cylinder, cylinders);
        process.keepAlive();
        disk.write(cylinder * cylinderBytes, blank);
    }
    showPercent(process, cylinders, cylinders);
    process.writeOutput("\r\n");
    sayLine(process, "Format complete.");
    sayLine(process, "");
    geometry.label = askLabel(process, request.label);
    geometry.serial = newSerial();
    disk.write(0, dos::fat::newSystemArea(geometry));
    disk.sync();
    dos::Dos& dos = process.dos();
    std::string root = letterOf(request.drive) + "\\";
    dos.changeDirectory(root);
    showFigures(process, dos.volumeSerial(request.drive), dos.diskSpace(request.drive));
    return true;
}

// The diskette a disk that is an image holds, by its size: none when the image is of no
// diskette's size (a hard disk's, say), which FORMAT keeps from being cut to a diskette.
std::optional<std::size_t> capacityOfImage(dos::DiskSectors& disk) {
    if (!disk.present() || disk.size() == 0) return DefaultCapacity;
    for (std::size_t index = 0; index < Capacities.size(); ++index)
        if (geometryOf(index).volumeBytes() == disk.size()) return index;
    return std::nullopt;
}

// What is to be formatted: the size asked for, or else the disk's own; none, and said so,
// when the disk is no diskette.
std::optional<std::size_t> capacityToFormat(dos::Process& process, const Request& request) {
    if (request.capacity) return request.capacity;
    dos::DiskSectors* disk = process.dos().diskSectors(request.drive);
    if (!disk) return DefaultCapacity;
    if (std::optional<std::size_t> capacity = capacityOfImage(*disk)) return capacity;
    std::string drive = letterOf(request.drive);
    sayLine(process, "");
    sayLine(process, "WARNING, ALL DATA ON NON-REMOVABLE DISK");
    sayLine(process, "DRIVE " + drive + " WILL BE LOST!");
    sayLine(process, "Drive " + drive + " holds no diskette but a disk of " +
                         grouped(disk->size(), 0) + " bytes:");
    sayLine(process, "it is never formatted, unless /F:size names the diskette to make of it.");
    return std::nullopt;
}

// One diskette; false when the format stopped short.
bool formatOnce(dos::Process& process, const Request& request) {
    dos::Dos& dos = process.dos();
    std::optional<std::size_t> capacityIndex = capacityToFormat(process, request);
    if (!capacityIndex) return false;
    const Capacity& capacity = Capacities[*capacityIndex];
    if (!diskInserted(process, request.drive, capacity)) return false;
    // An image is made when it is not there.
    if (dos::DiskSectors* disk = dos.diskSectors(request.drive))
        return formatImage(process, request, *capacityIndex, *disk);
    if (!dos.driveReady(request.drive)) {
        sayLine(process, notReadyMessage(static_cast<char>('A' + request.drive)));
        return false;
    }
    sayLine(process, "");
    sayLine(process, "Formatting " + std::string(capacity.shown));
    if (!emptyDiskette(process, request.drive)) return false;
    sayLine(process, "Format complete.");
    sayLine(process, "");
    askLabel(process, request.label);  // a directory has nowhere to keep it
    dos::fat::Geometry geometry = geometryOf(*capacityIndex);
    dos::DiskSpace shown;
    shown.bytesPerCluster = geometry.clusterBytes();
    shown.totalBytes = shown.freeBytes =
        std::uint64_t{geometry.clusterCount()} * geometry.clusterBytes();
    showFigures(process, dos.volumeSerial(request.drive), shown);
    return true;
}

// True means refused, with the reason already shown. Only a removable drive gets through, and
// formatRun relies on this check before anything is erased.
bool refusedDrive(dos::Process& process, int drive) {
    dos::Dos& dos = process.dos();
    if (!dos.driveExists(drive)) {
        sayLine(process, "Invalid drive specification");
        return true;
    }
    switch (dos.driveKind(drive)) {
        case dos::DriveMapping::Kind::Removable:
            return false;
        case dos::DriveMapping::Kind::Fixed:
            sayLine(process, "");
            sayLine(process, "WARNING, ALL DATA ON NON-REMOVABLE DISK");
            sayLine(process, "DRIVE " + letterOf(drive) + " WILL BE LOST!");
            sayLine(process, "Drive " + letterOf(drive) +
                                 (dos.diskSectors(drive) ? " is a fixed disk"
                                                         : " is a directory of this computer") +
                                 ": it is never formatted.");
            break;
        case dos::DriveMapping::Kind::System:
            sayLine(process,
                    "Drive " + letterOf(drive) + " holds the system: it is never formatted.");
            break;
    }
    terminated(process);
    return true;
}

// Returns 0 only when a format succeeded and no other is wanted. A later diskette that fails makes
// it 1, even after good ones.
int formatRun(dos::Process& process, std::string_view commandTail) {
    std::optional<Request> request = parseRequest(process, commandTail);
    if (!request) return 1;
    if (refusedDrive(process, request->drive)) return 1;
    for (;;) {
        bool formatted = false;
        // A Failure leaves `formatted` false, so it ends like an abandoned format, after its own
        // message.
        try {
            formatted = formatOnce(process, *request);
        } catch (const Failure& failure) {
            // The failure may come in the middle of the percent line, which has no line end of its
            // own.
            process.writeOutput("\r\n");
            sayLine(process,
                    failureMessage(failure.code(), static_cast<char>('A' + request->drive)));
        }
        if (!formatted) {
            terminated(process);
            return 1;
        }
        sayLine(process, "");
        process.writeOutput("Format another (Y/N)?");
        std::string answer = answerKey(process);
        if (answer != "y" && answer != "Y") return 0;
    }
}

}  // namespace

// Every way of stopping short gives a code other than 0, so this one place covers the pause for
// all of them.
int formatMain(dos::Process& process, std::string_view commandTail) {
    int exitCode = formatRun(process, commandTail);
    if (exitCode != 0) pauseAfterTrouble(process);
    return exitCode;
}

}  // namespace quorvex::programs
