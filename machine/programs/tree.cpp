/*
 * Reads the switches and one path, prints a heading for the volume and then draws the directories
 * below by recursion. Each step lists one directory, prints its files first if they are wanted and
 * then its subdirectories, and hands down a prefix that has grown by one column. Hidden and system
 * entries are left out. Whether a subdirectory was met is remembered across the whole recursion,
 * for the closing message. Refused arguments and failures print a message and return 1.
 */
#include "machine/programs/tree.h"

#include <cstdio>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::programs {

namespace {
// Deeper than DOS's paths can reach: a tree through links that loop ends here.
constexpr int DeepestLevel = 64;

// All four pieces must have the same width, four characters in both sets, or names at the same
// depth would not line up.
struct Shapes {
    std::string branch, last, through, empty;
};
const Shapes LineShapes = {"\xc3\xc4\xc4\xc4", "\xc0\xc4\xc4\xc4", "\xb3   ", "    "};
const Shapes PlainShapes = {"+---", "\\---", "|   ", "    "};

class TreeWriter {
  public:
    TreeWriter(dos::Process& process, const Shapes& shapes, bool files)
        : process_(process), shapes_(shapes), files_(files) {}

    void line(const std::string& text) {
        process_.writeOutput(text + "\r\n");
        process_.keepAlive();
    }

    // The directory's files and subdirectories below the line that names it.
    void below(const std::string& directory, const std::string& prefix, int level) {
        std::vector<dos::DirectoryEntry> subdirectories, files;
        for (dos::DirectoryEntry& entry : process_.dos().listDirectory(directory)) {
            if (dos::isDotName(entry.name) || entry.attributes.hidden || entry.attributes.system)
                continue;
            (entry.attributes.directory ? subdirectories : files).push_back(std::move(entry));
        }
        // Only ever turned on: a deeper directory without subdirectories must not undo what a
        // higher one found.
        anyDirectory_ = anyDirectory_ || !subdirectories.empty();
        if (files_ && !files.empty()) {
            // Files stand before the subdirectories, so the vertical line has to run past them
            // when subdirectories follow; the extra line after the last file carries it on too.
            std::string lead = prefix + (subdirectories.empty() ? shapes_.empty : shapes_.through);
            for (const dos::DirectoryEntry& file : files) line(lead + file.name);
            line(lead);
        }
        for (std::size_t index = 0; index < subdirectories.size(); ++index) {
            const dos::DirectoryEntry& entry = subdirectories[index];
            bool last = index + 1 == subdirectories.size();
            // With plain shapes, A holding B and followed by C gives "+---A", then "|   \---B",
            // then "\---C": below A the line goes on to reach C, while below the last entry only
            // blanks are added.
            line(prefix + (last ? shapes_.last : shapes_.branch) + entry.name);
            // A link to a directory is named and not entered.
            if (entry.link || level >= DeepestLevel) continue;
            // The level starts at 1 in treeMain, so directories found at level 64 are still named
            // but not entered.
            below(interpreter::joinPath(directory, entry.name),
                  prefix + (last ? shapes_.empty : shapes_.through), level + 1);
        }
    }

    bool anyDirectory() const { return anyDirectory_; }

  private:
    dos::Process& process_;
    // Kept by reference, so the shapes must outlive the writer; treeMain passes one of the two
    // constants above.
    const Shapes& shapes_;
    bool files_;
    bool anyDirectory_ = false;
};

// The high half comes first and both are padded with zeros: 0x001A2B3C becomes 001A-2B3C.
std::string serialText(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    return text;
}
}  // namespace

int treeMain(dos::Process& process, std::string_view commandTail) {
    dos::Dos& dos = process.dos();
    bool files = false, plain = false;
    std::string typed;
    for (const std::string& word : interpreter::splitArguments(commandTail)) {
        if (word.empty()) continue;
        if (equalsIgnoringCase(word, "/F")) {
            files = true;
        } else if (equalsIgnoringCase(word, "/A")) {
            plain = true;
        } else if (word.front() == '/') {
            process.writeOutput("Invalid switch - " + word + "\r\n");
            return 1;
        } else if (!typed.empty()) {
            process.writeOutput("Too many parameters - " + word + "\r\n");
            return 1;
        } else {
            typed = word;
        }
    }
    int drive = interpreter::driveNamedIn(typed, dos.currentDrive());
    char letter = static_cast<char>('A' + drive);
    try {
        std::string directory = typed.empty() || (typed.size() == 2 && typed[1] == ':')
                                    ? interpreter::currentPath(dos, drive)
                                    : dos.parse(typed).text();
        std::optional<dos::DirectoryEntry> entry = dos.stat(directory);
        bool root = directory.size() == 3;
        // A root passes whatever stat gives for it; any other path must exist and be a directory.
        if (!root && (!entry || !entry->attributes.directory)) {
            process.writeOutput("Invalid path - " + upperCase(typed) + "\r\n");
            return 1;
        }
        std::string label = dos.volumeLabel(drive);
        process.writeOutput("Directory PATH listing" +
                            (label.empty() ? std::string() : " for Volume " + label) + "\r\n");
        if (dos.driveKind(drive) != dos::DriveMapping::Kind::System)
            process.writeOutput("Volume Serial Number is " + serialText(dos.volumeSerial(drive)) +
                                "\r\n");
        bool current = typed.empty() || (typed.size() == 2 && typed[1] == ':');
        TreeWriter writer(process, plain ? PlainShapes : LineShapes, files);
        // The current directory is headed by its drive and a dot, such as C:., and a path that was
        // typed by its full parsed form.
        writer.line(current ? std::string(1, letter) + ":." : directory);
        writer.below(directory, "", 1);
        // Hidden and system directories do not count, so this can appear although the directory
        // holds some.
        if (!writer.anyDirectory()) process.writeOutput("No subdirectories exist\r\n\r\n");
    } catch (const Failure& failure) {
        process.writeOutput(failureMessage(failure.code(), letter) + "\r\n");
        return 1;
    }
    return 0;
}

}  // namespace quorvex::programs
