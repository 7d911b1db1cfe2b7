// DELTREE: asks, then removes each directory named with everything in it, or each file.
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/path_text.h"
#include "machine/programs/disk/console_text.h"
#include "machine/programs/disk/disk_programs.h"

namespace quorvex::programs {

namespace {

enum class Confirmation { Ask, Assumed };
// Refused lets the remaining paths go on but makes the exit code 1; Stopped ends the whole run.
enum class Outcome { Done, Refused, Stopped };

struct Match {
    std::string path;  // as shown and as handed to DOS: the typed directory and the name
    bool directory = false;
};

char driveLetter(int drive) {
    return static_cast<char>('A' + drive);
}

// The typed path up to and with its last "\" or ":", for the names found in it.
std::string typedDirectory(const std::string& path) {
    // "C:\A\B*" gives "C:\A\", "C:B*" gives "C:", and "B*" gives an empty string.
    std::size_t end = path.find_last_of("\\:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::vector<Match> matchesOf(dos::Dos& dos, const std::string& path) {
    std::vector<Match> matches;
    std::string directory = typedDirectory(path);
    std::string name = path.substr(directory.size());
    if (dos::hasWildcards(name)) {
        dos::ListOptions options;
        options.pattern = name;
        for (const dos::DirectoryEntry& entry :
             dos.listDirectory(directory.empty() ? "." : directory, options)) {
            if (dos::isDotName(entry.name)) continue;
            // A link to a directory counts as not a directory, so it is asked about as a file and
            // leaveTree is not run for it.
            matches.push_back({directory + entry.name, entry.attributes.directory && !entry.link});
        }
        return matches;
    }
    // Without wildcards the path is looked up as typed; when nothing is there the list stays
    // empty, which the caller reports.
    if (std::optional<dos::DirectoryEntry> entry = dos.stat(path))
        matches.push_back({path, entry->attributes.directory && !entry->link});
    return matches;
}

bool confirmed(dos::Process& process, const Match& match, Confirmation confirmation) {
    if (confirmation == Confirmation::Assumed) return true;
    process.writeOutput(match.directory ? "Delete directory \"" + match.path +
                                              "\" and all its subdirectories? [yn] "
                                        : "Delete file \"" + match.path + "\"? [yn] ");
    std::string key = answerKey(process);
    return key == "y" || key == "Y";
}

// A drive whose current directory is the tree or lies in it changes to the tree's parent.
void leaveTree(dos::Dos& dos, const dos::ParsedPath& tree) {
    // Directories are compared by host identity rather than by text, so a current directory
    // spelled differently from the tree is still recognised. Without an identity for the tree
    // there is nothing to compare and the current directory stays.
    std::optional<dos::HostIdentity> treeIdentity = dos.hostIdentity(tree.text());
    if (!treeIdentity) return;
    std::string letter = std::string(1, driveLetter(tree.drive)) + ":";
    std::string current = dos.currentDirectory(tree.drive);
    // Tries each leading part of the current directory that ends at a separator or at the end. For
    // "\A\B" on drive C these are "C:\A" and "C:\A\B"; a tree equal to either one contains the
    // current directory.
    for (std::size_t end = 1; end <= current.size(); ++end) {
        if (end < current.size() && current[end] != '\\') continue;
        if (dos.hostIdentity(letter + current.substr(0, end)) != treeIdentity) continue;
        dos::ParsedPath parent = tree;
        // Needs at least one component, which holds because deltreePath turns the root away first.
        parent.components.pop_back();
        dos.changeDirectory(parent.text());
        return;
    }
}

Outcome removeMatch(dos::Process& process, const Match& match) {
    dos::Dos& dos = process.dos();
    // Must be parsed before leaveTree: afterwards a relative path could resolve against the new
    // current directory.
    dos::ParsedPath parsed = dos.parse(match.path);
    sayLine(process, "Deleting " + match.path + "...");
    if (match.directory) leaveTree(dos, parsed);
    // By its full path: a relative one such as ".." named it from the directory just left.
    std::optional<dos::RemovalStop> stop =
        dos.removeTree(parsed.text(), dos::TreeTop::Removed, [&process] { process.keepAlive(); });
    if (!stop) return Outcome::Done;
    sayLine(process, "Cannot delete " + stop->path + ": " +
                         failureMessage(stop->failure, driveLetter(parsed.drive)));
    return Outcome::Stopped;
}

Outcome deltreePath(dos::Process& process, const std::string& path, Confirmation confirmation) {
    dos::Dos& dos = process.dos();
    dos::ParsedPath parsed = dos.parse(path);
    // Tested on the parsed path, not the typed one, so the root is refused however it was written.
    if (parsed.components.empty()) {
        sayLine(process, "Cannot delete the root directory of drive " +
                             std::string(1, driveLetter(parsed.drive)) + ":");
        return Outcome::Refused;
    }
    // The matches are gathered before the first removal, so the listing is not affected by the
    // deletions.
    std::vector<Match> matches = matchesOf(dos, path);
    if (matches.empty()) {
        sayLine(process, "Nothing matches " + path + ": nothing deleted");
        return Outcome::Refused;
    }
    for (const Match& match : matches) {
        // Answering no only skips this match. The outcome can still be Done, and so the exit code
        // 0.
        if (!confirmed(process, match, confirmation)) continue;
        if (removeMatch(process, match) == Outcome::Stopped) return Outcome::Stopped;
    }
    return Outcome::Done;
}

int deltreeRun(dos::Process& process, std::string_view commandTail) {
    Confirmation confirmation = Confirmation::Ask;
    std::vector<std::string> paths;
    // The whole tail is read before anything is deleted. A wrong switch therefore stops the run
    // even when it comes last, and "/Y" also covers paths typed before it.
    for (const std::string& word : interpreter::splitArguments(commandTail)) {
        if (word.front() != '/') {
            paths.push_back(word);
        } else if (equalsIgnoringCase(word, "/Y")) {
            confirmation = Confirmation::Assumed;
        } else {
            sayLine(process, "Invalid switch - " + word);
            return 1;
        }
    }
    if (paths.empty()) {
        sayLine(process, "Required parameter missing");
        return 1;
    }
    int exitCode = 0;
    for (const std::string& path : paths) {
        try {
            Outcome outcome = deltreePath(process, path, confirmation);
            if (outcome == Outcome::Stopped) return 1;
            // Remembered rather than returned, so a path without matches does not keep later paths
            // from being handled.
            if (outcome == Outcome::Refused) exitCode = 1;
        } catch (const Failure& failure) {
            // The drive is checked first, because a missing drive explains the failure better than
            // the code thrown for it. Only then is a missing path told apart from other failures.
            // Either way the paths after this one are left alone.
            int drive = interpreter::driveNamedIn(path, process.dos().currentDrive());
            std::string message = !process.dos().driveExists(drive)
                                      ? std::string("Invalid drive specification")
                                  : failure.code() == FailureCode::PathNotFound
                                      ? "Path not found - " + path
                                      : failureMessage(failure.code(), driveLetter(drive));
            sayLine(process, message);
            return 1;
        }
    }
    return exitCode;
}

}  // namespace

int deltreeMain(dos::Process& process, std::string_view commandTail) {
    int exitCode = deltreeRun(process, commandTail);
    // Covers each failing way out of deltreeRun in one place, including wrong switches and missing
    // parameters; a successful run ends without waiting.
    if (exitCode != 0) pauseAfterTrouble(process);
    return exitCode;
}

}  // namespace quorvex::programs
