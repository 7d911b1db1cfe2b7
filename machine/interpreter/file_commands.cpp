// COPY, DEL, REN and TYPE.
#include <memory>
#include <optional>

#include "machine/ascii.h"
#include "machine/dos/cut_short_image.h"
#include "machine/dos/directory_full.h"
#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/copy_join.h"
#include "machine/interpreter/copy_pipeline.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/execute.h"
#include "machine/interpreter/file_copy.h"
#include "machine/interpreter/file_transfer.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/listing_format.h"
#include "machine/interpreter/matching_files.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/replace_question.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
constexpr std::size_t CopyChunkBytes = 64 * 1024;
// A COPY of this many files or more copies its small ones several at once.
constexpr std::size_t ManyFiles = 16;
constexpr std::uint64_t WorkerFileBytes = 16u << 20;  // larger files show their progress

// The words that are not switches; COPY's /V /Y /-Y /A /B change nothing here.
std::vector<std::string> pathWords(std::string_view arguments) {
    std::vector<std::string> words;
    for (std::string& word : splitArguments(arguments))
        if (!word.empty() && word.front() != '/') words.push_back(std::move(word));
    return words;
}

bool sameHostFile(const dos::Dos& dos, const std::string& left, const std::string& right) {
    try {
        std::optional<dos::HostIdentity> leftIdentity = dos.hostIdentity(left);
        std::optional<dos::HostIdentity> rightIdentity = dos.hostIdentity(right);
        return leftIdentity && rightIdentity && *leftIdentity == *rightIdentity;
    } catch (const Failure&) {
        return false;  // the destination cannot be reached
    }
}

struct CopySource {
    std::string directory;  // full DOS path of the source directory
    DirTarget target;       // what of it is copied
    bool listed = false;    // a name or pattern to list; nothing is copied otherwise
    bool named = false;     // one file named without wildcards
};

CopySource findSources(const dos::Dos& dos, const std::string& source) {
    CopySource result;
    result.target = resolveDirTarget(dos, source);
    result.directory = result.target.directory;
    result.named = result.target.exactName.has_value();
    result.listed =
        dos::hasWildcards(source) || result.target.exactName || result.target.pattern == "*.*";
    return result;
}

// The source's files in listing order, each handed to `take` as it is found until `take`
// returns false: a directory of any size is copied without its listing being held.
void forEachSourceFile(const dos::Dos& dos, const CopySource& source,
                       const std::function<bool(dos::DirectoryEntry&)>& take) {
    if (!source.listed) return;
    const DirTarget& target = source.target;
    dos::ListOptions question;  // only the names wanted are looked at on the host
    question.pattern = target.exactName.value_or(target.pattern);
    dos.forEachEntry(target.directory, question, [&](dos::DirectoryEntry& entry) {
        const dos::Attributes& attributes = entry.attributes;
        if (attributes.directory || attributes.hidden || attributes.system) return true;
        bool wanted = target.exactName ? entry.name == *target.exactName
                                       : dos::matchesPattern(target.pattern, entry.name);
        return !wanted || take(entry);
    });
}

struct CopyCommand {
    std::vector<std::string> paths;  // the words that are not switches
    Overwrite overwrite = Overwrite::Ask;
};

// /Y replaces without asking, /-Y asks; /V /A /B change nothing here.
CopyCommand parseCopyCommand(std::string_view arguments) {
    CopyCommand command;
    for (std::string& word : splitArguments(arguments)) {
        if (word.empty()) continue;
        if (word.front() != '/') {
            command.paths.push_back(std::move(word));
        } else if (equalsIgnoringCase(word, "/Y")) {
            command.overwrite = Overwrite::All;
        } else if (equalsIgnoringCase(word, "/-Y")) {
            command.overwrite = Overwrite::Ask;
        }
    }
    return command;
}

// A failed copy leaves the destination as it was; the message says which file was not made and,
// for a failed write on a disk without room, that the disk is full. A source that could not be
// read is the one named, with its drive.
void reportCopyFailure(Session& session, FailureCode code, const std::string& from,
                       const std::string& to, bool reading) {
    dos::Dos& dos = session.process.dos();
    if (reading) {
        char letter = static_cast<char>('A' + driveNamedIn(from, dos.currentDrive()));
        complain(session, failureMessage(code, letter) + " - " + shownName(from) + " not copied");
        return;
    }
    std::string message = copyFailureMessage(dos, code, failureDriveLetter(session), from, to);
    complain(session, message + " - " + shownName(to) + " not copied");
}

// A failure every file after this one would meet too: a full or write-protected disk, a drive
// or directory gone. Any other failure is the file's own, and the copy goes on with the rest.
bool stopsTheCopy(FailureCode code) {
    switch (code) {
        case FailureCode::DeviceFault:
        case FailureCode::PermissionDenied:
        case FailureCode::DiskNotReady:
        case FailureCode::DeviceUnavailable:
        case FailureCode::DriveInUse:
        case FailureCode::PathNotFound:
            return true;
        default:
            return false;
    }
}

void reportCopied(Session& session, int count) {
    say(session, rightAligned(std::to_string(count), 9) + " file(s) copied");
}

struct CopyDestination {
    std::string directory;  // copy into this directory under each file's own name, or
    std::string file;       // copy to this one file
};

// Where a file goes: the name in its directory, held once found.
struct CopyTarget {
    dos::HeldDirectory* into = nullptr;  // null while the directory cannot be found
    std::string name;                    // as the destination's last name parses
};

// The source and destination directories of one COPY, each held open from its first file on
// so every file is reached through them; a directory not found is looked for again at the
// next file, and its copy reports why.
class HeldDirectories {
  public:
    HeldDirectories(dos::Dos& dos, std::string source)
        : dos_(dos), sourcePath_(std::move(source)) {}

    dos::HeldDirectory& from() {
        if (!source_) source_ = dos_.holdDirectory(sourcePath_);
        return *source_;
    }

    // Whether `to` lies in the directory held now: any other lets that one go, so the
    // copies still using it must be done first.
    bool holds(const std::string& to) const {
        std::string name;
        return destination_ && directoryOf(to, name) == destinationPath_;
    }

    // The directory of the destination `to`, held when it can be found.
    CopyTarget target(const std::string& to) {
        CopyTarget target;
        std::string directory = directoryOf(to, target.name);
        if (!destination_ || directory != destinationPath_) {
            destination_.reset();
            destinationPath_ = directory;
            try {
                destination_ = dos_.holdDirectory(directory);
            } catch (const Failure& failure) {
                if (failure.code() != FailureCode::PathNotFound) throw;
            }
        }
        target.into = destination_.get();
        return target;
    }

    // The same, its failure to be found thrown.
    dos::HeldDirectory& into(const std::string& to) {
        CopyTarget found = target(to);
        if (!found.into) throw Failure(FailureCode::PathNotFound);
        return *found.into;
    }

  private:
    // The directory part of `to` as DOS parses it, its last name into `name`.
    std::string directoryOf(const std::string& to, std::string& name) const {
        dos::ParsedPath parsed = dos_.parse(to);
        if (!parsed.components.empty()) {
            name = std::move(parsed.components.back());
            parsed.components.pop_back();
        }
        return parsed.text();
    }

    dos::Dos& dos_;
    std::string sourcePath_;
    std::unique_ptr<dos::HeldDirectory> source_;
    std::string destinationPath_;  // of destination_
    std::unique_ptr<dos::HeldDirectory> destination_;
};

CopyDestination resolveDestination(const dos::Dos& dos, const std::string& destination) {
    if (destination.empty()) return {currentPath(dos, dos.currentDrive()), ""};
    if (destination.size() == 2 && destination[1] == ':')
        return {currentPath(dos, driveNamedIn(destination, dos.currentDrive())), ""};
    if (auto entry = dos.stat(destination); entry && entry->attributes.directory)
        return {dos.parse(destination).text(), ""};
    std::string_view name = lastPart(destination);
    if (name == "*.*" || name == "*") return {dos.parse(directoryPart(destination)).text(), ""};
    return {"", destination};
}
bool ontoImage(dos::Dos& dos, int drive) {
    try {
        return dos.diskSectors(drive) != nullptr;
    } catch (const Failure&) {
        return false;  // no such drive: the copy says so
    }
}

// The files of one COPY, each told, asked about and concluded in the order listed. Of many
// files, the small ones new to the destination are copied several at once.
class CopyRun {
  public:
    // `many`: enough files that copying several at once pays.
    CopyRun(Session& session, const CopySource& source, const CopyDestination& destination,
            Overwrite& overwrite, bool many)
        : session_(session),
          source_(source),
          destination_(destination),
          overwrite_(overwrite),
          progress_(session.process, session.screen),
          held_(session.process.dos(), source.directory) {
        if (many) pipeline_.emplace(ways_, stopsTheCopy);
    }

    void copy(const dos::DirectoryEntry& file);
    // Every copy in flight concluded, in order; those after one that stops the copy are
    // dropped, as if never begun.
    void settle() {
        if (!pipeline_) return;
        while (!pipeline_->empty()) concludeDone(true);
    }
    bool stopped() const { return stopped_; }
    int copied() const { return copied_; }

  private:
    // One copy concluded; `more` tells that others are named after it, so the directory they
    // are named in is asked about once for the lot, by the last.
    void conclude(CopyPipeline::Copy& copy, bool more);
    // The copies done from the oldest on, concluded in order unless the copy stopped; the last
    // of them all once `settling` empties the pipeline.
    void concludeDone(bool settling) {
        std::vector<std::unique_ptr<CopyPipeline::Copy>> done = pipeline_->takeDone();
        bool last = settling && pipeline_->empty();
        for (std::size_t index = 0; index < done.size() && !stopped_; ++index)
            conclude(*done[index], !last || index + 1 < done.size());
    }
    void counted(CopyResult result, const std::string& from) {
        if (result == CopyResult::Copied) {
            ++copied_;
        } else {
            complain(session_, "File removed while it was copied - " + from + " (not copied)");
        }
    }
    void failed(const Failure& failure, const std::string& from, const std::string& to) {
        // An image cut short is told once: no file after this one could be written.
        if (auto* cut = dynamic_cast<const dos::CutShortImage*>(&failure)) {
            std::string text = cut->text();
            text[0] = asciiUpper(text[0]);
            complain(session_, text);
            complain(session_, shownName(to) + " not copied");
            stopped_ = true;
            return;
        }
        // A full directory is told once: no file after this one would find room.
        if (auto* full = dynamic_cast<const dos::DirectoryFull*>(&failure)) {
            complain(session_, std::string(full->root() ? "Root directory" : "Directory") +
                                   " full: " + shownName(to) + " and the rest not copied");
            stopped_ = true;
            return;
        }
        bool reading = dynamic_cast<const SourceFailure*>(&failure) != nullptr;
        reportCopyFailure(session_, failure.code(), from, to, reading);
        if (stopsTheCopy(failure.code())) stopped_ = true;
    }
    void announce(const std::string& from) {
        if (!source_.named) say(session_, from);
    }

    Session& session_;
    const CopySource& source_;
    const CopyDestination& destination_;
    Overwrite& overwrite_;
    CopyProgress progress_;
    CopyWays ways_;
    HeldDirectories held_;
    std::optional<CopyPipeline> pipeline_;  // its pending files go before the directories
    int copied_ = 0;
    bool stopped_ = false;
};

void CopyRun::copy(const dos::DirectoryEntry& file) {
    dos::Dos& dos = session_.process.dos();
    std::string from = joinPath(source_.directory, file.name);
    // A host name holding a backslash would name another directory: its short name goes.
    const std::string& ownName =
        file.longName.find('\\') == std::string::npos ? file.longName : file.name;
    std::string to =
        destination_.file.empty() ? joinPath(destination_.directory, ownName) : destination_.file;
    if (!held_.holds(to)) settle();  // what the workers hold stays until they are done
    CopyTarget target = held_.target(to);
    std::optional<dos::DirectoryEntry> existing =
        target.into ? target.into->stat(target.name, dos::AttributeDetail::Host) : std::nullopt;
    bool together = pipeline_ && !existing && file.size <= WorkerFileBytes;
    if (!together) settle();
    if (stopped_) return;
    if (existing && sameHostFile(dos, from, to)) {
        complain(session_, "File cannot be copied onto itself");
        return;
    }
    if (!together) announce(from);
    if (existing && !mayReplace(session_.process, overwrite_, to, *existing)) return;
    try {
        if (together) {
            auto copy = std::make_unique<CopyPipeline::Copy>();
            copy->from = &held_.from();
            copy->file = file;
            copy->fromPath = from;
            copy->toPath = to;
            copy->target =
                held_.into(to).preparePendingFile(target.name, dos::ExistingFile::Refuse);
            pipeline_->start(std::move(copy));
            while (pipeline_->full() && !stopped_) concludeDone(false);
            return;
        }
        DestinationFile kind = existing ? DestinationFile::Existing : DestinationFile::New;
        CopyEnds ends{held_.from(), file, held_.into(to), target.name};
        counted(copyOneFile(ends, kind, progress_, ways_), from);
    } catch (const Failure& failure) {
        if (together) {
            // Told after the files before it.
            settle();
            if (stopped_) return;
            announce(from);
        }
        failed(failure, from, to);
    }
}

void CopyRun::conclude(CopyPipeline::Copy& copy, bool more) {
    session_.process.keepAlive();
    announce(copy.fromPath);
    try {
        if (copy.failure) std::rethrow_exception(copy.failure);
        if (copy.result == CopyResult::Copied) {
            if (copy.named) {
                copy.target->tell(more);
            } else {
                copy.target->commit();
            }
        }
        counted(copy.result, copy.fromPath);
    } catch (const Failure& failure) {
        failed(failure, copy.fromPath, copy.toPath);
    }
}

}  // namespace

void runCopy(Session& session, std::string_view arguments) {
    dos::Dos& dos = session.process.dos();
    // Whoever ran COPY can tell whether every file it named was copied: 1 until they are.
    session.errorLevel = 1;
    std::string refusal;
    if (std::optional<JoinCommand> join = parseJoin(arguments, refusal)) {
        if (!refusal.empty()) {
            complain(session, refusal);
            return;
        }
        runJoin(session, *join);
        return;
    }
    CopyCommand command = parseCopyCommand(arguments);
    std::vector<std::string>& words = command.paths;
    if (words.empty()) {
        complain(session, "Required parameter missing");
        return;
    }
    if (words.size() > 2) {
        complain(session, "Too many parameters - " + words[2]);
        return;
    }
    session.failureDrive = driveNamedIn(words[0], dos.currentDrive());
    CopySource source = findSources(dos, words[0]);
    // The first files found tell what kind of copy it is; the rest are copied as found.
    std::vector<dos::DirectoryEntry> first;
    std::optional<CopyDestination> destination;
    std::optional<CopyRun> copies;
    int found = 0;
    bool refused = false;
    auto begin = [&](bool more) {
        if (first.empty()) {
            complain(session, "File not found - " + words[0]);
            refused = true;
            return;
        }
        std::string destinationText = words.size() > 1 ? words[1] : "";
        session.failureDrive = driveNamedIn(destinationText, dos.currentDrive());
        destination = resolveDestination(dos, destinationText);
        if (!destination->file.empty() && (more || first.size() > 1)) {
            complain(session, "Cannot copy several files to one file");
            refused = true;
            return;
        }
        // Onto an image the files are copied one after another: its drive writes them one at
        // a time under its one lock, faster than workers queued on it.
        bool many = (more || first.size() >= ManyFiles) && !ontoImage(dos, session.failureDrive);
        copies.emplace(session, source, *destination, command.overwrite, many);
        for (const dos::DirectoryEntry& file : first) {
            copies->copy(file);
            if (copies->stopped()) break;
        }
        first.clear();
    };
    forEachSourceFile(dos, source, [&](dos::DirectoryEntry& file) {
        ++found;
        if (copies) {
            copies->copy(file);
        } else {
            first.push_back(std::move(file));
            if (first.size() < ManyFiles) return true;
            begin(true);
            if (refused) return false;
        }
        return !copies->stopped();
    });
    if (!copies && !refused) begin(false);
    if (refused) {
        reportCopied(session, 0);
        return;
    }
    copies->settle();
    int copied = copies->copied();
    reportCopied(session, copied);
    if (!copies->stopped() && copied == found) session.errorLevel = 0;
}

namespace {
// DEL /P: each file asked about and deleted on Y.
void deleteAsking(Session& session, const std::string& pattern) {
    dos::Dos& dos = session.process.dos();
    std::vector<std::string> files = matchingFiles(dos, pattern);
    if (files.empty()) throw Failure(FailureCode::FileNotFound);
    for (const std::string& file : files) {
        std::string shown = dos.parse(file).text();
        session.screen.write(shown + ",    Delete (Y/N)?");
        char answer = 0;
        while (answer != 'Y' && answer != 'N') {
            std::string key = session.process.waitKey();
            answer = key.size() == 1 ? asciiUpper(key[0]) : 0;
        }
        session.screen.write(std::string(1, answer) + "\r\n");
        if (answer == 'Y') dos.deleteFiles(file);
    }
}
}  // namespace

void runDelete(Session& session, std::string_view arguments) {
    dos::Dos& dos = session.process.dos();
    std::vector<std::string> words = pathWords(arguments);
    bool asking = false;
    for (const std::string& word : splitArguments(arguments)) {
        if (word.empty() || word.front() != '/') continue;
        if (!equalsIgnoringCase(word, "/P")) {
            complain(session, "Invalid switch - " + word);
            return;
        }
        asking = true;
    }
    if (words.size() > 1) {
        complain(session, "Too many parameters - " + words[1]);
        return;
    }
    if (words.empty()) {
        complain(session, "Required parameter missing");
        return;
    }
    std::string pattern = words.front();
    session.failureDrive = driveNamedIn(pattern, dos.currentDrive());
    if (!dos::hasWildcards(pattern)) {
        if (auto entry = dos.stat(pattern); entry && entry->attributes.directory)
            pattern = joinPath(pattern, "*.*");
    }
    if (asking) {
        deleteAsking(session, pattern);
        return;
    }
    std::string_view name = lastPart(pattern);
    if (name == "*.*" || name == "*") {
        session.screen.write("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
        std::string answer = session.process.waitKey();
        bool yes = answer == "y" || answer == "Y";
        session.screen.write((answer.size() == 1 && answer[0] >= 32 ? answer : "") + "\r\n");
        if (!yes) return;
    }
    dos.deleteFiles(pattern);
}

namespace {
// The new name a pattern gives a file: made of its long name when it has one that is no 8.3
// name, so that the rename keeps it; else of its short name.
std::string renamedEntry(const std::string& pattern, const dos::DirectoryEntry& entry) {
    bool longOnly = !entry.longName.empty() && !equalsIgnoringCase(entry.longName, entry.name);
    return longOnly ? dos::renamedLongByPattern(pattern, entry.longName)
                    : dos::renamedByPattern(pattern, entry.name);
}
}  // namespace

// A rename by pattern: each file the first name matches (by its short name) takes the new name
// the pattern makes; a file that cannot is reported and the others go on.
void renameMatching(Session& session, const std::string& from, const std::string& to) {
    dos::Dos& dos = session.process.dos();
    std::string directory = directoryPart(from);
    std::vector<dos::DirectoryEntry> names;
    if (!dos::hasWildcards(from)) {
        std::optional<dos::DirectoryEntry> entry = dos.stat(from);
        if (!entry) throw Failure(FailureCode::FileNotFound);
        names.push_back(*entry);
    } else {
        dos::ListOptions options;
        options.pattern = std::string(lastPart(from));
        for (const dos::DirectoryEntry& entry :
             dos.listDirectory(directory.empty() ? "." : directory, options)) {
            const dos::Attributes& attributes = entry.attributes;
            if (attributes.directory || attributes.hidden || attributes.system) continue;
            if (dos::matchesPattern(options.pattern, entry.name)) names.push_back(entry);
        }
        if (names.empty()) throw Failure(FailureCode::FileNotFound);
    }
    for (const dos::DirectoryEntry& entry : names) {
        const std::string& name = entry.name;
        std::string renamed = renamedEntry(to, entry);
        if (renamed == name || renamed == entry.longName) continue;
        try {
            dos.rename(joinPath(directory, name), joinPath(directory, renamed));
        } catch (const Failure& failure) {
            complain(session, failureMessage(failure.code(), failureDriveLetter(session)) + " - " +
                                  joinPath(directory, name));
        }
    }
}

void runRename(Session& session, std::string_view arguments) {
    dos::Dos& dos = session.process.dos();
    std::vector<std::string> words = pathWords(arguments);
    if (words.size() != 2) {
        complain(session, words.size() < 2 ? "Required parameter missing"
                                           : "Too many parameters - " + words[2]);
        return;
    }
    if (words[1].find_first_of("\\:") != std::string::npos) {
        complain(session, "Invalid parameter");
        return;
    }
    session.failureDrive = driveNamedIn(words[0], dos.currentDrive());
    if (dos::hasWildcards(words[0]) || dos::hasWildcards(words[1])) {
        renameMatching(session, words[0], words[1]);
        return;
    }
    dos.rename(words[0], joinPath(directoryPart(words[0]), words[1]));
}

namespace {
void typeOneFile(Session& session, const std::string& path) {
    dos::Dos& dos = session.process.dos();
    session.failureDrive = driveNamedIn(path, dos.currentDrive());
    int handle = dos.open(path, dos::Dos::OpenMode::Read);
    // Host text files often end lines with LF alone; on the screen that must go back to
    // column 1, or every line would start where the last one ended.
    bool toScreen = session.output->destination() == Destination::Screen;
    char previous = 0;
    try {
        for (std::string piece = dos.read(handle, CopyChunkBytes); !piece.empty();
             piece = dos.read(handle, CopyChunkBytes)) {
            std::size_t end = piece.find('\x1a');
            bool finished = end != std::string::npos;
            if (finished) piece.resize(end);
            std::string text;
            text.reserve(piece.size());
            for (char character : piece) {
                if (toScreen && character == '\n' && previous != '\r') text.push_back('\r');
                text.push_back(character);
                previous = character;
            }
            sayRaw(session, text);
            if (finished) break;
        }
    } catch (...) {
        dos.close(handle);
        throw;
    }
    dos.close(handle);
}
}  // namespace

// Several files, or a pattern, are typed one after another, each file's name on the screen
// before its text; written to a file, the texts follow each other alone.
namespace {
// NUL, in any directory and with or without its colon: the device that gives nothing.
bool namesNul(std::string_view word) {
    if (!word.empty() && word.back() == ':') word.remove_suffix(1);
    return equalsIgnoringCase(lastPart(word), "NUL");
}
}  // namespace

void runType(Session& session, std::string_view arguments) {
    dos::Dos& dos = session.process.dos();
    std::vector<std::string> words = pathWords(arguments);
    if (words.empty()) {
        complain(session, "Required parameter missing");
        return;
    }
    std::vector<std::string> files;
    for (const std::string& word : words) {
        if (namesNul(word)) continue;
        session.failureDrive = driveNamedIn(word, dos.currentDrive());
        std::vector<std::string> named = namedFiles(dos, word);
        if (named.empty()) {
            complain(session, "File not found - " + word);
            session.errorLevel = NotRun;
        }
        files.insert(files.end(), named.begin(), named.end());
    }
    bool headers = files.size() > 1;
    for (const std::string& file : files) {
        if (headers) {
            if (session.process.video().cursorColumn() != 1) writeToScreen(session, "\r\n");
            writeToScreen(session, "\r\n" + upperCase(file) + "\r\n\r\n");
        }
        try {
            typeOneFile(session, file);
        } catch (const Failure& failure) {
            if (!headers) throw;
            complain(session,
                     failureMessage(failure.code(), failureDriveLetter(session)) + " - " + file);
            session.errorLevel = NotRun;
        }
    }
}

}  // namespace quorvex::interpreter
