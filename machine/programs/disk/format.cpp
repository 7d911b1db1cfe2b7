// FORMAT: a removable drive's diskette is emptied and reported at the size asked for. Fixed
// drives are the user's own host directories and are never formatted.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/messages.h"
#include "machine/machine.h"
#include "machine/programs/disk/console_text.h"
#include "machine/programs/disk/disk_programs.h"

namespace quorvex::programs {

namespace {

constexpr char Enter = 13, Escape = 27;
constexpr std::size_t LabelLength = 11;

// The diskette sizes FORMAT knows: how they are named and what they hold.
struct Capacity {
    const char* shown;                 // "1.44M"
    std::uint64_t bytes;               // total disk space
    std::uint32_t unitBytes;           // bytes in each allocation unit
    std::array<const char*, 4> names;  // what /F: takes for it
};
constexpr std::array<Capacity, 4> Capacities = {{
    {"1.44M", 1457664, 512, {"1440", "1.44", "1.44M", "1440K"}},
    {"720K", 730112, 1024, {"720", "720K", "", ""}},
    {"1.2M", 1213952, 512, {"1200", "1.2", "1.2M", "1200K"}},
    {"360K", 362496, 1024, {"360", "360K", "", ""}},
}};
constexpr std::size_t DefaultCapacity = 0, QuarterCapacity = 3;

struct Request {
    int drive = -1;
    std::size_t capacity = DefaultCapacity;
    std::optional<std::string> label;  // /V:label
};

std::optional<std::size_t> capacityNamed(std::string_view name) {
    for (std::size_t index = 0; index < Capacities.size(); ++index)
        for (const char* known : Capacities[index].names)
            if (*known && equalsIgnoringCase(name, known)) return index;
    return std::nullopt;
}

// The request, or the message that refuses the command line.
std::optional<Request> parseRequest(Machine& machine, std::string_view tail) {
    Request request;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        std::string upper = upperCase(word);
        if (upper.front() != '/') {
            int drive = driveOfArgument(word);
            if (drive < 0 || request.drive >= 0) {
                sayLine(machine, "Invalid parameter - " + word);
                return std::nullopt;
            }
            request.drive = drive;
        } else if (upper == "/U" || upper == "/Q" || upper == "/S") {
            // Unconditional and quick are one here: nothing is kept to unformat.
        } else if (upper == "/4") {
            request.capacity = QuarterCapacity;
        } else if (upper.rfind("/F:", 0) == 0) {
            std::optional<std::size_t> capacity = capacityNamed(upper.substr(3));
            if (!capacity) {
                sayLine(machine, "Parameter value not allowed - " + word.substr(1));
                return std::nullopt;
            }
            request.capacity = *capacity;
        } else if (upper.rfind("/V:", 0) == 0) {
            request.label = word.substr(3, LabelLength);
        } else {
            sayLine(machine, "Invalid switch - " + word);
            return std::nullopt;
        }
    }
    if (request.drive < 0) {
        sayLine(machine, "Required parameter missing");
        return std::nullopt;
    }
    return request;
}

std::string letterOf(int drive) {
    return std::string(1, static_cast<char>('A' + drive)) + ":";
}

void terminated(Machine& machine) {
    sayLine(machine, "Format terminated.");
}

// Waits for Enter; false when Esc (or the end of redirected input) abandons the format.
bool diskInserted(Machine& machine, int drive) {
    sayLine(machine, "Insert new diskette for drive " + letterOf(drive));
    machine.writeOutput("and press ENTER when ready...");
    for (;;) {
        std::string key = machine.readInput();
        if (key.empty() || key == std::string(1, Escape)) {
            machine.writeOutput("\r\n");
            return false;
        }
        if (key == std::string(1, Enter) || key == "\n") {
            machine.writeOutput("\r\n");
            return true;
        }
    }
}

void showPercent(Machine& machine, std::size_t done, std::size_t total) {
    std::size_t percent = total == 0 ? 100 : done * 100 / total;
    machine.writeOutput("\r" + std::to_string(percent) + " percent completed.");
}

// Removes everything on the diskette, counting the percent by the entries of its root.
bool emptyDiskette(Machine& machine, int drive) {
    dos::Dos& dos = machine.dos();
    std::string root = letterOf(drive) + "\\";
    dos.changeDirectory(root);
    std::vector<dos::DirectoryEntry> entries = dos.listDirectory(root);
    std::size_t total = entries.size(), done = 0;
    showPercent(machine, 0, total);
    for (const dos::DirectoryEntry& entry : entries) {
        std::optional<dos::RemovalStop> stop = dos.removeTree(
            root + entry.name, dos::TreeTop::Removed, [&machine] { machine.keepAlive(); });
        if (stop) {
            machine.writeOutput("\r\n");
            sayLine(machine, "Cannot remove " + stop->path + ": " +
                                 interpreter::failureMessage(stop->failure, 'A' + drive));
            return false;
        }
        showPercent(machine, ++done, total);
    }
    // Names the directory listing passes over (broken links, say) go as well.
    if (std::optional<dos::RemovalStop> stop =
            dos.removeTree(root, dos::TreeTop::Kept, [&machine] { machine.keepAlive(); })) {
        machine.writeOutput("\r\n");
        sayLine(machine, "Cannot remove " + stop->path + ": " +
                             interpreter::failureMessage(stop->failure, 'A' + drive));
        return false;
    }
    showPercent(machine, total, total);
    machine.writeOutput("\r\n");
    return true;
}

void showFigures(Machine& machine, int drive, const Capacity& capacity) {
    dos::Dos& dos = machine.dos();
    std::uint32_t serial = dos.volumeSerial(drive);
    char number[16];
    std::snprintf(number, sizeof number, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    sayLine(machine, "");
    sayLine(machine, grouped(capacity.bytes, 13) + " bytes total disk space");
    sayLine(machine, grouped(capacity.bytes, 13) + " bytes available on disk");
    sayLine(machine, "");
    sayLine(machine, grouped(capacity.unitBytes, 13) + " bytes in each allocation unit.");
    sayLine(machine, grouped(capacity.bytes / capacity.unitBytes, 13) +
                         " allocation units available on disk.");
    sayLine(machine, "");
    sayLine(machine, "Volume Serial Number is " + std::string(number));
}

// One diskette; false when the format stopped short.
bool formatOnce(Machine& machine, const Request& request) {
    dos::Dos& dos = machine.dos();
    const Capacity& capacity = Capacities[request.capacity];
    if (!diskInserted(machine, request.drive)) return false;
    if (!dos.driveReady(request.drive)) {
        sayLine(machine, interpreter::notReadyMessage(static_cast<char>('A' + request.drive)));
        return false;
    }
    sayLine(machine, "");
    sayLine(machine, "Formatting " + std::string(capacity.shown));
    if (!emptyDiskette(machine, request.drive)) return false;
    sayLine(machine, "Format complete.");
    sayLine(machine, "");
    if (request.label) {
        sayLine(machine, "Volume label (11 characters, ENTER for none)? " + *request.label);
    } else {
        machine.writeOutput("Volume label (11 characters, ENTER for none)? ");
        answerLine(machine, LabelLength);
    }
    showFigures(machine, request.drive, capacity);
    return true;
}

bool refusedDrive(Machine& machine, int drive) {
    dos::Dos& dos = machine.dos();
    if (!dos.driveExists(drive)) {
        sayLine(machine, "Invalid drive specification");
        return true;
    }
    switch (dos.driveKind(drive)) {
        case dos::DriveMapping::Kind::Removable:
            return false;
        case dos::DriveMapping::Kind::Fixed:
            sayLine(machine, "");
            sayLine(machine, "WARNING, ALL DATA ON NON-REMOVABLE DISK");
            sayLine(machine, "DRIVE " + letterOf(drive) + " WILL BE LOST!");
            sayLine(machine, "Drive " + letterOf(drive) +
                                 " is a directory of this computer: it is never formatted.");
            break;
        case dos::DriveMapping::Kind::System:
            sayLine(machine,
                    "Drive " + letterOf(drive) + " holds the system: it is never formatted.");
            break;
    }
    terminated(machine);
    return true;
}

int formatRun(Machine& machine, std::string_view commandTail) {
    std::optional<Request> request = parseRequest(machine, commandTail);
    if (!request) return 1;
    if (refusedDrive(machine, request->drive)) return 1;
    for (;;) {
        bool formatted = false;
        try {
            formatted = formatOnce(machine, *request);
        } catch (const Failure& failure) {
            machine.writeOutput("\r\n");
            sayLine(machine, interpreter::failureMessage(failure.code(),
                                                         static_cast<char>('A' + request->drive)));
        }
        if (!formatted) {
            terminated(machine);
            return 1;
        }
        sayLine(machine, "");
        machine.writeOutput("Format another (Y/N)?");
        std::string answer = answerKey(machine);
        if (answer != "y" && answer != "Y") return 0;
    }
}

}  // namespace

int formatMain(Machine& machine, std::string_view commandTail) {
    int exitCode = formatRun(machine, commandTail);
    if (exitCode != 0) pauseAfterTrouble(machine);
    return exitCode;
}

}  // namespace quorvex::programs
