/*
 * Shows or changes file attributes in three stages: the command tail is parsed into an
 * AttribCommand, its name is resolved to a list of matches, and the list is then printed or
 * altered one by one. Parsing shows its own message and ends the run before the disk is touched.
 * The matches are complete before the first change, so no listing is in progress while attributes
 * are being set. Each match carries a full path, which both the output and the error text rely on.
 */
#include "machine/programs/attrib.h"

#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/dos/dos.h"
#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/path_text.h"

namespace quorvex {

namespace {

struct AttribCommand {
    // An attribute no switch named stays unset here, which is distinct from false, the value that
    // clears it.
    dos::AttributeChange change;
    bool changes = false;         // a switch was given
    bool subdirectories = false;  // /S: matches in every directory below too
    std::string name = "*.*";
};

void write(dos::Process& process, std::string_view text) {
    process.teletype().write(text);
    process.teletype().write("\r\n");
}

// Nothing after a word it cannot take; the message is shown.
std::optional<AttribCommand> parseAttrib(dos::Process& process, std::string_view tail) {
    AttribCommand command;
    bool named = false;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        if (word.empty()) continue;
        char sign = word.front();
        // One sign and one letter only: "+RH" is not split up but ends as an invalid switch.
        if ((sign == '+' || sign == '-') && word.size() == 2) {
            // Stays null for a letter that is not an attribute, so "+X" drops through to the
            // invalid switch message below.
            std::optional<bool>* attribute = nullptr;
            switch (asciiUpper(word[1])) {
                case 'R':
                    attribute = &command.change.readOnly;
                    break;
                case 'A':
                    attribute = &command.change.archive;
                    break;
                case 'S':
                    attribute = &command.change.system;
                    break;
                case 'H':
                    attribute = &command.change.hidden;
                    break;
            }
            // The last switch for a letter wins: "+R -R" leaves readOnly false.
            if (attribute) {
                *attribute = sign == '+';
                command.changes = true;
                continue;
            }
        }
        if (equalsIgnoringCase(word, "/S")) {
            command.subdirectories = true;
            continue;
        }
        if (sign == '/' || sign == '+' || sign == '-') {
            write(process, "Invalid switch - " + word);
            return std::nullopt;
        }
        if (named) {
            write(process, "Too many parameters - " + word);
            return std::nullopt;
        }
        command.name = word;
        named = true;
    }
    return command;
}

struct Match {
    std::string path;  // full DOS path, short names
    dos::Attributes attributes;
};

// A pattern picks files only, while a plain name may also pick a directory. The plain name is
// compared without case against the entry's name, but exactly against its long name.
bool wanted(const dos::DirectoryEntry& entry, std::string_view pattern) {
    if (dos::isDotName(entry.name)) return false;
    if (dos::hasWildcards(pattern))
        return !entry.attributes.directory && dos::matchesPattern(pattern, entry.name);
    return equalsIgnoringCase(entry.name, pattern) || entry.longName == pattern;
}

std::vector<Match> findMatches(const dos::Dos& dos, const AttribCommand& command) {
    std::string directory = interpreter::directoryPart(command.name);
    std::string pattern(interpreter::lastPart(command.name));
    // A name that gives only a directory stands for everything in it.
    if (pattern.empty()) pattern = "*.*";
    std::string top = dos.parse(directory.empty() ? "." : directory).text();
    std::vector<Match> matches;
    if (!command.subdirectories) {
        for (const dos::DirectoryEntry& entry : dos.listDirectory(top))
            if (wanted(entry, pattern))
                matches.push_back({interpreter::joinPath(top, entry.name), entry.attributes});
        return matches;
    }
    // With /S directories are left out even when named plainly, unlike the branch above.
    for (const dos::DirectoryEntry& entry : dos.listDirectory(top))
        if (!entry.attributes.directory && wanted(entry, pattern))
            matches.push_back({interpreter::joinPath(top, entry.name), entry.attributes});
    // The files directly in the top directory were added by the listing above, so the walk takes
    // only deeper ones; without the depth test they would appear twice.
    dos.walk(top, [&](const dos::WalkEvent& event) {
        if (event.kind == dos::WalkEvent::Kind::File && event.depth > 0 &&
            wanted(event.entry, pattern))
            matches.push_back({event.path, event.entry.attributes});
        return dos::WalkStep::Continue;
    });
    return matches;
}

// "A  SHR     C:\PATH": each letter in its own column, the path from column 12.
std::string attributeLine(const Match& match) {
    // Eleven blanks, with letters written over them by index: archive and read-only give "A", four
    // blanks, "R", five blanks, then the path.
    std::string field = "           ";
    const dos::Attributes& attributes = match.attributes;
    if (attributes.archive) field[0] = 'A';
    if (attributes.system) field[3] = 'S';
    if (attributes.hidden) field[4] = 'H';
    if (attributes.readOnly) field[5] = 'R';
    return field + match.path;
}

std::string changeFailure(FailureCode code, const std::string& path) {
    if (code == FailureCode::IllegalFunctionCall)
        return "Hidden, system and archive cannot be kept on this drive - " + path;
    if (code == FailureCode::PathFileAccessError || code == FailureCode::PermissionDenied)
        return "Access denied - " + path;
    // The path is a full one, so its first character is the drive letter.
    return failureMessage(code, path.front()) + " - " + path;
}

char driveLetterOf(const dos::Dos& dos, std::string_view name) {
    // "b:x.txt" gives B; a name without a colon in second place gives the current drive.
    if (name.size() > 1 && name[1] == ':') return asciiUpper(name[0]);
    return static_cast<char>('A' + dos.currentDrive());
}

}  // namespace

int attribMain(dos::Process& process, std::string_view commandTail) {
    std::optional<AttribCommand> command = parseAttrib(process, commandTail);
    if (!command) return 1;
    dos::Dos& dos = process.dos();
    std::vector<Match> matches;
    try {
        matches = findMatches(dos, *command);
    } catch (const Failure& failure) {
        FailureCode code = failure.code();
        // A missing file or directory leaves the list empty and gets the same "File not found"
        // line as a pattern without matches. Other failures are reported by their own text.
        if (code != FailureCode::FileNotFound && code != FailureCode::PathNotFound) {
            write(process, failureMessage(code, driveLetterOf(dos, command->name)));
            return 1;
        }
    }
    if (matches.empty()) {
        write(process, "File not found - " + command->name);
        return 1;
    }
    int status = 0;
    for (const Match& match : matches) {
        process.keepAlive();
        if (!command->changes) {
            write(process, attributeLine(match));
            continue;
        }
        // Caught for each match, so one refused file does not keep the rest from being changed;
        // the exit status still becomes 1.
        try {
            dos.setAttributes(match.path, command->change);
        } catch (const Failure& failure) {
            write(process, changeFailure(failure.code(), match.path));
            status = 1;
        }
    }
    return status;
}

}  // namespace quorvex
