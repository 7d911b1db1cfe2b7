// MOVE: files to another directory or drive, one file to a new name, or a directory renamed.
// On one drive a file is renamed into place; across drives it is copied, and the source goes
// only once the copy is whole.
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/file_transfer.h"
#include "machine/interpreter/matching_files.h"
#include "machine/interpreter/output.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/replace_question.h"
#include "machine/programs/transfer/transfer_programs.h"

namespace quorvex::programs {

namespace {
using interpreter::Overwrite;

// Parses the tail into sources and one destination, then either renames a single directory or
// resolves the sources to a list of files and hands them one by one to a Mover. The Mover asks
// before replacing, prints one line per file it tries to move, and turns failures into messages so
// that the remaining files still get their turn. The return value is 1 if anything failed.
struct MoveCommand {
    std::vector<std::string> sources;  // names and patterns, as typed
    std::string destination;
    Overwrite overwrite = Overwrite::Ask;
};

std::optional<MoveCommand> parseMove(dos::Process& process, std::string_view tail) {
    MoveCommand command;
    std::vector<std::string> words;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        // Dropping empty words lets front() here and destination.back() in moveMain count on at
        // least one character.
        if (word.empty()) continue;
        if (equalsIgnoringCase(word, "/Y")) {
            command.overwrite = Overwrite::All;
        } else if (equalsIgnoringCase(word, "/-Y")) {
            command.overwrite = Overwrite::Ask;
        } else if (word.front() == '/') {
            process.writeOutput("Invalid switch - " + word + "\r\n");
            return std::nullopt;
        } else {
            words.push_back(word);
        }
    }
    if (words.size() < 2) {
        process.writeOutput("Required parameter missing\r\n");
        return std::nullopt;
    }
    // The last word is the destination, wherever the switches stood, and it is not split at
    // commas.
    command.destination = words.back();
    words.pop_back();
    for (const std::string& word : words) {
        std::string_view rest = word;
        while (!rest.empty()) {
            std::size_t comma = rest.find(',');
            // A comma at the very start of the rest means an empty name, which is skipped: "a,,b"
            // gives a and b. Without any comma, substr takes all that is left.
            if (comma != 0) command.sources.emplace_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return command;
}

class Mover {
  public:
    Mover(dos::Process& process, Overwrite overwrite)
        : process_(process),
          dos_(process.dos()),
          overwrite_(overwrite),
          screen_(process),
          progress_(process, screen_) {}

    // One file; false when it failed (the message told).
    bool moveFile(const std::string& from, const std::string& to) {
        std::string shownFrom = lowerCase(dos_.parse(from).text());
        std::string shownTo = lowerCase(dos_.parse(to).text());
        // Records whether the "from => to" part is already on the line, so that the handler below
        // prints it only for failures that came earlier, such as one from stat.
        bool told = false;
        try {
            std::optional<dos::DirectoryEntry> existing = dos_.stat(to);
            // When both names parse to the same path, the file found is the source itself, so
            // there is nothing to ask about or to replace.
            if (existing && dos_.parse(from).text() == dos_.parse(to).text()) existing.reset();
            // A refusal by the user counts as success: the file stays where it is and the exit
            // code is not affected.
            if (existing && !interpreter::mayReplace(process_, overwrite_, to, *existing))
                return true;
            process_.writeOutput(shownFrom + " => " + shownTo);
            told = true;
            carry(from, to, existing.has_value());
            process_.writeOutput(" [ok]\r\n");
            return true;
        } catch (const Failure& failure) {
            if (!told) process_.writeOutput(shownFrom + " => " + shownTo);
            std::string message =
                interpreter::copyFailureMessage(dos_, failure.code(), letterOf(to), from, to);
            process_.writeOutput(" [" + lowerCase(message) + "]\r\n");
            return false;
        }
    }

  private:
    char letterOf(const std::string& path) {
        return static_cast<char>('A' + interpreter::driveNamedIn(path, dos_.currentDrive()));
    }

    // Tries the rename first and copies only when it fails for crossing drives. Any other failure
    // goes on to moveFile, which prints it.
    void carry(const std::string& from, const std::string& to, bool replacing) {
        try {
            dos_.rename(from, to,
                        replacing ? dos::ExistingName::Replace : dos::ExistingName::Refuse);
            return;
        } catch (const Failure& failure) {
            if (failure.code() != FailureCode::RenameAcrossDisks) throw;
        }
        interpreter::DestinationFile kind =
            replacing ? interpreter::DestinationFile::Existing : interpreter::DestinationFile::New;
        interpreter::CopyResult result =
            interpreter::copyFileByPath(dos_, from, to, kind, progress_, ways_);
        // A copy that did not complete must leave by this throw, because the next step deletes the
        // source.
        if (result != interpreter::CopyResult::Copied) throw Failure(FailureCode::FileNotFound);
        dos_.deleteFiles(from);
    }

    dos::Process& process_;
    dos::Dos& dos_;
    Overwrite overwrite_;
    // Must stay declared before progress_, which is constructed from it; members are initialised
    // in order of declaration.
    interpreter::ScreenOutput screen_;
    interpreter::CopyProgress progress_;
    interpreter::CopyWays ways_;
};

// A path that cannot be looked up counts as no directory, so the caller goes on and meets the
// failure in the operation itself.
bool isDirectory(const dos::Dos& dos, const std::string& path) {
    try {
        std::optional<dos::DirectoryEntry> entry = dos.stat(path);
        return entry && entry->attributes.directory;
    } catch (const Failure&) {
        return false;
    }
}

bool isDriveOrRoot(std::string_view path) {
    return (path.size() == 2 && path[1] == ':') || path == "\\" ||
           (path.size() == 3 && path[1] == ':' && path[2] == '\\');
}
}  // namespace

int moveMain(dos::Process& process, std::string_view commandTail) {
    dos::Dos& dos = process.dos();
    std::optional<MoveCommand> command = parseMove(process, commandTail);
    if (!command) return 1;
    const std::string& destination = command->destination;
    // A trailing backslash marks a directory even if none is there, which also keeps a source
    // directory from being renamed to that name.
    bool intoDirectory =
        isDriveOrRoot(destination) || isDirectory(dos, destination) || destination.back() == '\\';
    // A directory named alone, to a name not there, is renamed.
    if (command->sources.size() == 1 && !dos::hasWildcards(command->sources.front()) &&
        isDirectory(dos, command->sources.front()) && !intoDirectory) {
        // The full path is needed for more than display: its first character serves as the drive
        // letter in the failure message.
        std::string from = dos.parse(command->sources.front()).text();
        try {
            dos.rename(from, destination);
            process.writeOutput(lowerCase(from) + " => " +
                                lowerCase(dos.parse(destination).text()) + " [ok]\r\n");
            return 0;
        } catch (const Failure& failure) {
            process.writeOutput("Unable to rename directory - " +
                                failureMessage(failure.code(), from.front()) + "\r\n");
            return 1;
        }
    }
    // All the sources are resolved before the first file moves, so one name without a match stops
    // the command with nothing changed.
    std::vector<std::string> files;
    for (const std::string& source : command->sources) {
        try {
            std::vector<std::string> found = interpreter::matchingFiles(dos, source);
            if (found.empty()) throw Failure(FailureCode::FileNotFound);
            files.insert(files.end(), found.begin(), found.end());
        } catch (const Failure&) {
            process.writeOutput("File not found - " + upperCase(source) + "\r\n");
            return 1;
        }
    }
    // Each file would otherwise go to the same name and replace the one before it.
    if (files.size() > 1 && !intoDirectory) {
        process.writeOutput("Cannot move multiple files to a single file\r\n");
        return 1;
    }
    std::string directory = intoDirectory ? dos.parse(destination).text() : std::string();
    Mover mover(process, command->overwrite);
    bool allMoved = true;
    for (const std::string& file : files) {
        // Into a directory, a file keeps its own last name part; otherwise the destination is
        // itself the new name.
        std::string to = intoDirectory
                             ? interpreter::joinPath(directory, interpreter::lastPart(file))
                             : destination;
        // moveFile stands on the left of && so that it runs even after an earlier failure; the
        // other way round, the first failure would skip the rest of the files.
        allMoved = mover.moveFile(file, to) && allMoved;
    }
    return allMoved ? 0 : 1;
}

}  // namespace quorvex::programs
