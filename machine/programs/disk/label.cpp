// LABEL: shows, sets or takes away the volume label of a drive whose disk is an image. A host
// directory keeps no label, which LABEL says.
#include <optional>
#include <string>

#include "machine/ascii.h"
#include "machine/dos/disk_sectors.h"
#include "machine/dos/fat/new_volume.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/listing_format.h"
#include "machine/programs/disk/console_text.h"
#include "machine/programs/disk/disk_programs.h"

namespace quorvex::programs {

namespace {

constexpr std::size_t LabelLength = 11;

struct Request {
    int drive = -1;
    std::optional<std::string> label;  // given on the command line
};

// "[drive:][label]": the label is the rest of the line, blanks inside it kept.
std::optional<Request> parseRequest(dos::Process& process, std::string_view tail) {
    Request request;
    request.drive = process.dos().currentDrive();
    std::string text = trimmed(tail);
    if (text.size() >= 2 && text[1] == ':') {
        request.drive = driveOfArgument(text.substr(0, 2));
        if (request.drive < 0 || !process.dos().driveExists(request.drive)) {
            sayLine(process, "Invalid drive specification");
            return std::nullopt;
        }
        text = trimmed(std::string_view(text).substr(2));
    }
    if (!text.empty()) request.label = text;
    return request;
}

// The label as the volume keeps it; none, and said so, when it holds a character no label
// may have.
std::optional<std::string> validLabel(dos::Process& process, std::string_view typed) {
    if (typed.size() > LabelLength) typed = typed.substr(0, LabelLength);
    std::optional<std::string> label = dos::fat::volumeLabelOf(trimmed(typed));
    if (!label) sayLine(process, "Invalid characters in volume label");
    return label;
}

// Asks for the new label; none when it is to stay as it is.
std::optional<std::string> askLabel(dos::Process& process, const std::string& current) {
    for (;;) {
        process.writeOutput("Volume label (11 characters, ENTER for none)? ");
        std::string typed = trimmed(answerLine(process, LabelLength));
        if (typed.empty()) {
            if (current.empty()) return std::nullopt;
            sayLine(process, "");
            process.writeOutput("Delete current volume label (Y/N)? ");
            std::string answer = answerKey(process);
            if (answer == "y" || answer == "Y") return std::string();
            return std::nullopt;
        }
        if (std::optional<std::string> label = validLabel(process, typed)) return label;
        if (process.inputRedirected()) return std::nullopt;
    }
}

int labelRun(dos::Process& process, std::string_view commandTail) {
    std::optional<Request> request = parseRequest(process, commandTail);
    if (!request) return 1;
    dos::Dos& dos = process.dos();
    int drive = request->drive;
    char letter = static_cast<char>('A' + drive);
    try {
        if (!dos.diskSectors(drive)) {
            if (!dos.driveReady(drive)) {
                sayLine(process, notReadyMessage(letter));
                return 1;
            }
            process.writeOutput(interpreter::volumeLines(letter, {}, dos.volumeSerial(drive)));
            sayLine(process, std::string("Drive ") + letter +
                                 ": is a directory of this computer: it keeps no volume label.");
            return 1;
        }
        std::optional<std::string> label;
        if (request->label) {
            label = validLabel(process, *request->label);
            if (!label) return 1;
        } else {
            std::string current = dos.volumeLabel(drive);
            process.writeOutput(interpreter::volumeLines(letter, current, dos.volumeSerial(drive)));
            sayLine(process, "");
            label = askLabel(process, current);
            if (!label) return 0;
        }
        dos.setVolumeLabel(drive, *label);
    } catch (const Failure& failure) {
        sayLine(process, failureMessage(failure.code(), letter));
        return 1;
    }
    return 0;
}

}  // namespace

int labelMain(dos::Process& process, std::string_view commandTail) {
    int exitCode = labelRun(process, commandTail);
    if (exitCode != 0) pauseAfterTrouble(process);
    return exitCode;
}

}  // namespace quorvex::programs
