// XCOPY: files and, with /S, the directories below, to a directory or one file; /A and /M take
// only files to be backed up (/M clearing their archive bit), /D:date those changed since.
// Each file is copied the safe way of COPY and nothing is replaced without the question.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/file_transfer.h"
#include "machine/interpreter/listing_format.h"
#include "machine/interpreter/matching_files.h"
#include "machine/interpreter/output.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/replace_question.h"
#include "machine/programs/transfer/transfer_programs.h"

namespace quorvex::programs {

namespace {
using interpreter::Overwrite;
// NoneFound goes with a run that copied nothing and was not stopped. Refused goes with bad
// parameters, a cyclic copy, a copy onto itself, or a Failure that reaches xcopyMain, and Stopped
// with a failure inside copyFile that ended the walk early.
constexpr int Copied = 0, NoneFound = 1, Refused = 4, Stopped = 5;

// The parsed command line. An empty destination is valid: findTarget takes it as a current
// directory.
struct XcopyCommand {
    std::string source, destination;
    bool subdirectories = false;       // /S
    // Has an effect only together with /S, because visit turns directories away before it looks at
    // this flag.
    bool empty = false;                // /E: empty directories too
    bool archived = false;             // /A or /M: only files with the archive bit
    bool clearArchive = false;         // /M
    bool asking = false;               // /P
    bool waiting = false;              // /W
    std::optional<std::time_t> since;  // /D:date, local midnight
    Overwrite overwrite = Overwrite::Ask;
};

// mm-dd-yy or mm-dd-yyyy as local midnight.
std::optional<std::time_t> parseDate(std::string_view text) {
    int month = 0, day = 0, year = 0;
    char first = 0, second = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    if (std::sscanf(copy.c_str(), "%d%c%d%c%d", &month, &first, &day, &second, &year) != 5)
        return std::nullopt;
    // Both separators must be the same: 12-31-99 and 12/31/99 pass, 12-31/99 does not.
    if (first != second || (first != '-' && first != '/' && first != '.')) return std::nullopt;
    // Two-digit years turn at 80: 79 becomes 2079, 80 becomes 1980 and 99 becomes 1999. A year
    // written in full is left as it is, and the next test refuses those before 1980.
    if (year < 100) year += year < 80 ? 2000 : 1900;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1980) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    // With -1, mktime works out for itself whether summer time applies on that day; a fixed 0
    // would put midnight an hour off for summer dates.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Switches and names may be mixed in any order; the first name is the source, the second the
// destination. Each refusal prints its own message here, so the caller only has to turn an empty
// result into an exit code.
std::optional<XcopyCommand> parseXcopy(dos::Process& process, std::string_view tail) {
    XcopyCommand command;
    std::vector<std::string> names;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        if (word.empty()) continue;
        if (word.front() != '/') {
            names.push_back(word);
            continue;
        }
        std::string name = upperCase(word);
        if (name == "/S") {
            command.subdirectories = true;
        } else if (name == "/E") {
            command.empty = true;
        } else if (name == "/A") {
            command.archived = true;
        } else if (name == "/M") {
            // /M includes the selection made by /A, and an /A that follows does not take the
            // clearing back.
            command.archived = command.clearArchive = true;
        } else if (name == "/P") {
            command.asking = true;
        } else if (name == "/W") {
            command.waiting = true;
        } else if (name == "/V") {
            // Every copy is read back by the host's own checks.
        } else if (name == "/Y") {
            command.overwrite = Overwrite::All;
        } else if (name == "/-Y") {
            command.overwrite = Overwrite::Ask;
        } else if (name.rfind("/D:", 0) == 0 && (command.since = parseDate(name.substr(3)))) {
        } else {
            // A /D: whose date does not parse ends here too, since the assignment in the condition
            // above then yields an empty optional: /D:13-01-99 fails on month 13 and is reported
            // as it was typed.
            process.writeOutput("Invalid parameter - " + word + "\r\n");
            return std::nullopt;
        }
    }
    if (names.empty()) {
        process.writeOutput("Invalid number of parameters\r\n");
        return std::nullopt;
    }
    if (names.size() > 2) {
        process.writeOutput("Too many parameters - " + names[2] + "\r\n");
        return std::nullopt;
    }
    command.source = names[0];
    if (names.size() == 2) command.destination = names[1];
    return command;
}

// Waits for one of `letters` and echoes it; other keys are passed over and there is no default.
// The letters must be given in capitals, because the key is raised to a capital before it is
// looked up. A key that arrives as anything but a single character becomes 0 and is not accepted.
char answerOf(dos::Process& process, std::string_view letters) {
    for (;;) {
        std::string key = process.waitKey();
        char answer = key.size() == 1 ? asciiUpper(key.front()) : 0;
        if (answer != 0 && letters.find(answer) != std::string_view::npos) {
            process.writeOutput(std::string(1, answer) + "\r\n");
            return answer;
        }
    }
}

// Where the files go.
struct Target {
    // findTarget fills one of these two and leaves the other empty; visit and copyFile tell the
    // two cases apart by that emptiness.
    std::string directory;  // into this directory, by the files' own names, or
    std::string file;       // all to this one file
};

bool isDirectory(const dos::Dos& dos, const std::string& path) {
    std::optional<dos::DirectoryEntry> entry = dos.stat(path);
    return entry && entry->attributes.directory;
}

// None when the user's answer or the name cannot be taken.
std::optional<Target> findTarget(dos::Process& process, const std::string& typed) {
    dos::Dos& dos = process.dos();
    // Nothing typed, or only a drive such as B:, stands for the current directory of that drive.
    if (typed.empty() || (typed.size() == 2 && typed[1] == ':'))
        return Target{
            interpreter::currentPath(dos, interpreter::driveNamedIn(typed, dos.currentDrive())),
            ""};
    std::string path = dos.parse(typed).text();
    // A final backslash settles the question even for a directory that does not exist yet;
    // ensureDirectory makes it later. It is looked for in the typed text, not in the parsed path.
    if (path.size() == 3 || isDirectory(dos, path) || typed.back() == '\\') return Target{path, ""};
    if (dos.stat(path)) return Target{"", path};
    // Only a name that does not exist and has no final backslash gets this far, so nothing but the
    // user's answer can tell a file from a directory.
    process.writeOutput("Does " + upperCase(typed) +
                        " specify a file name\r\nor directory name on the target\r\n"
                        "(F = file, D = directory)?");
    if (answerOf(process, "FD") == 'F') return Target{"", path};
    return Target{path, ""};
}

class Xcopy {
  public:
    // The command is kept by reference and must outlive this object; the target is taken over by
    // value.
    Xcopy(dos::Process& process, const XcopyCommand& command, Target target)
        : process_(process),
          dos_(process.dos()),
          command_(command),
          target_(std::move(target)),
          overwrite_(command.overwrite),
          screen_(process),
          progress_(process, screen_) {}

    // Copies from `top` (its files matching `pattern`); `shownTop` is how the source was typed.
    void run(const std::string& top, const std::string& pattern, const std::string& shownTop) {
        dos::ListOptions options;
        options.pattern = pattern;
        options.subdirectories = dos::Subdirectories::EveryToEnter;
        dos_.walk(
            top,
            [&](const dos::WalkEvent& event) {
                // copyFile cannot end the walk itself. It sets stopped_, and this test at the next
                // event stops before another file is touched.
                if (stopped_) return dos::WalkStep::Stop;
                return visit(event, top, pattern, shownTop);
            },
            options);
    }

    int copied() const { return copied_; }
    bool stopped() const { return stopped_; }

  private:
    dos::WalkStep visit(const dos::WalkEvent& event, const std::string& top,
                        const std::string& pattern, const std::string& shownTop) {
        using Kind = dos::WalkEvent::Kind;
        const dos::Attributes& attributes = event.entry.attributes;
        if (event.kind == Kind::EnterDirectory) {
            // Skipping a directory leaves out everything below it, so a file in a hidden directory
            // is not copied even if the file itself is not hidden.
            if (!command_.subdirectories || attributes.hidden || attributes.system)
                return dos::WalkStep::SkipDirectory;
            // Without /E a directory is made only when copyFile has a file for it, which is why
            // empty ones do not appear. The added backslash makes makeDirectories create the last
            // name as well. With a single target file there is nothing to make.
            if (command_.empty && !target_.directory.empty())
                makeDirectories(event.longPath + "\\");
            return dos::WalkStep::Continue;
        }
        if (event.kind != Kind::File || attributes.hidden || attributes.system ||
            !dos::matchesPattern(pattern, event.entry.name))
            return dos::WalkStep::Continue;
        if (command_.archived && !attributes.archive) return dos::WalkStep::Continue;
        // A file changed exactly at the given midnight is still copied; only earlier ones are
        // passed over.
        if (command_.since && event.entry.modified < *command_.since)
            return dos::WalkStep::Continue;
        std::string relative = event.path.substr(top.size() + (top.size() == 3 ? 0 : 1));
        copyFile(event, interpreter::joinPath(shownTop, relative));
        return dos::WalkStep::Continue;
    }

    // The destination's directories for the directories of the source's `longPath` (host
    // names from the top, a file's name last or a directory's path ending in "\\").
    std::string makeDirectories(const std::string& longPath) {
        std::string directory = target_.directory;
        ensureDirectory(directory);
        std::string_view rest = longPath;
        // Each name that is followed by a backslash becomes one directory level, and what remains
        // after the last one is ignored. With target D:\OUT, SUB\DEEP\A.TXT makes D:\OUT\SUB and
        // D:\OUT\SUB\DEEP and returns the latter; a plain A.TXT returns D:\OUT.
        while (!rest.empty()) {
            std::size_t slash = rest.find('\\');
            if (slash == std::string_view::npos) break;
            directory = interpreter::joinPath(directory, rest.substr(0, slash));
            ensureDirectory(directory);
            rest.remove_prefix(slash + 1);
        }
        return directory;
    }

    // Called for one level at a time from the target downwards, so a parent is in place before its
    // child is made.
    void ensureDirectory(const std::string& directory) {
        if (directory.size() == 3 || isDirectory(dos_, directory)) return;
        dos_.makeDirectory(directory);
    }

    void copyFile(const dos::WalkEvent& event, const std::string& shown) {
        // Declared outside the try block because the failure message below needs it.
        std::string to = target_.file;
        try {
            if (to.empty()) {
                std::string directory = makeDirectories(event.longPath);
                to = interpreter::joinPath(directory, event.entry.longName);
            }
            if (command_.asking) {
                process_.writeOutput(upperCase(shown) + " (Y/N)?");
                if (answerOf(process_, "YN") == 'N') return;
            }
            // Looked up afresh for each file: when all go to one file, the second source file
            // finds the copy of the first there and has to pass mayReplace.
            std::optional<dos::DirectoryEntry> existing = dos_.stat(to);
            if (existing && !interpreter::mayReplace(process_, overwrite_, to, *existing)) return;
            // With /P the question has already shown the name.
            if (!command_.asking) process_.writeOutput(upperCase(shown) + "\r\n");
            interpreter::DestinationFile kind = existing ? interpreter::DestinationFile::Existing
                                                         : interpreter::DestinationFile::New;
            // Any other result leaves the file uncounted and its archive bit as it was, and the
            // walk goes on.
            if (interpreter::copyFileByPath(dos_, event.path, to, kind, progress_, ways_) !=
                interpreter::CopyResult::Copied)
                return;
            ++copied_;
            // Comes after the successful copy, so a file that failed keeps its bit and is taken by
            // the next /M. The count has already gone up, so a failure to clear the bit is
            // reported but the file stays counted.
            if (command_.clearArchive) {
                dos::AttributeChange change;
                change.archive = false;
                dos_.setAttributes(event.path, change);
            }
        } catch (const Failure& failure) {
            char letter =
                static_cast<char>('A' + interpreter::driveNamedIn(to, dos_.currentDrive()));
            std::string message =
                interpreter::copyFailureMessage(dos_, failure.code(), letter, event.path, to);
            process_.writeOutput(message + " - " + upperCase(shown) + "\r\n");
            // A full disk or a drive gone stops it; a file's own trouble does not.
            FailureCode code = failure.code();
            stopped_ = code == FailureCode::DeviceFault || code == FailureCode::DiskNotReady ||
                       code == FailureCode::PermissionDenied || code == FailureCode::PathNotFound;
        }
    }

    dos::Process& process_;
    dos::Dos& dos_;
    const XcopyCommand& command_;
    Target target_;
    Overwrite overwrite_;
    // Must stay declared before progress_, which is constructed from it: members are initialised
    // in order of declaration, whatever the constructor's list says.
    interpreter::ScreenOutput screen_;
    interpreter::CopyProgress progress_;
    interpreter::CopyWays ways_;
    int copied_ = 0;
    bool stopped_ = false;
};

// The number is padded to nine places, so 12 is printed after seven spaces.
void reportCount(dos::Process& process, int count) {
    process.writeOutput(interpreter::rightAligned(std::to_string(count), 9) +
                        " File(s) copied\r\n");
}
}  // namespace

int xcopyMain(dos::Process& process, std::string_view commandTail) {
    dos::Dos& dos = process.dos();
    std::optional<XcopyCommand> command = parseXcopy(process, commandTail);
    if (!command) return Refused;
    char letter =
        static_cast<char>('A' + interpreter::driveNamedIn(command->source, dos.currentDrive()));
    try {
        interpreter::DirTarget source = interpreter::resolveDirTarget(dos, command->source);
        // An exact name, where the source resolves to one, takes the place of the pattern.
        std::string pattern = source.exactName.value_or(source.pattern);
        // Decides how names are shown: for a source typed as a directory, the files are listed
        // below that whole text; otherwise only its directory part is put before them.
        bool sourceIsDirectory = !source.exactName && !dos::hasWildcards(command->source) &&
                                 isDirectory(dos, dos.parse(command->source).text());
        std::string shownTop =
            sourceIsDirectory ? command->source : interpreter::directoryPart(command->source);
        // Thrown to reach the handler at the end, which prints the message and returns Refused. A
        // root is accepted without asking stat.
        if (!isDirectory(dos, source.directory) && source.directory.size() != 3)
            throw Failure(FailureCode::PathNotFound);
        if (command->waiting) {
            process.writeOutput("Press any key to begin copying file(s)");
            process.waitKey();
            process.writeOutput("\r\n");
        }
        std::optional<Target> target = findTarget(process, command->destination);
        if (!target) return Refused;
        if (command->subdirectories && !target->directory.empty()) {
            std::string top =
                source.directory.size() == 3 ? source.directory : source.directory + "\\";
            std::string into = target->directory + "\\";
            if (into.rfind(top, 0) == 0 || target->directory == source.directory) {
                process.writeOutput("Cannot perform a cyclic copy\r\n");
                return Refused;
            }
        }
        // Without /S, copying into the source's own directory would give each file its own name as
        // destination, so it is refused before the walk starts.
        if (target->directory == source.directory && !command->subdirectories) {
            // A name that is not there is not found, whatever the target.
            if (interpreter::matchingFiles(dos, command->source).empty()) {
                process.writeOutput("File not found - " + upperCase(command->source) + "\r\n");
                reportCount(process, 0);
                return NoneFound;
            }
            process.writeOutput("File cannot be copied onto itself\r\n");
            reportCount(process, 0);
            return Refused;
        }
        process.writeOutput("Reading source file(s)...\r\n");
        Xcopy copy(process, *command, *target);
        copy.run(source.directory, pattern, shownTop);
        // A stopped run is kept out of this branch: its failure has already been printed, and it
        // must end with the count and Stopped even if no file was copied.
        if (copy.copied() == 0 && !copy.stopped()) {
            process.writeOutput("File not found - " + upperCase(command->source) + "\r\n");
            reportCount(process, 0);
            return NoneFound;
        }
        reportCount(process, copy.copied());
        return copy.stopped() ? Stopped : Copied;
    } catch (const Failure& failure) {
        process.writeOutput(failureMessage(failure.code(), letter) + "\r\n");
        return Refused;
    }
}

}  // namespace quorvex::programs
