/*
 * Joins several sources into one destination file, or saves typed lines to one. parseJoin first
 * decides whether COPY's arguments ask for a join at all; runJoin then finds the files of every
 * source, settles the destination and asks about replacing it where needed. After that the sources
 * are written in order through one JoinTarget, whose pending file takes the destination's place
 * only at commit, so a failure on the way leaves the old file. The session's failureDrive is moved
 * along with the steps, because the failure message names that drive.
 */
#include "machine/interpreter/copy_join.h"

#include <memory>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/dos/pending_file.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/execute.h"
#include "machine/interpreter/listing_format.h"
#include "machine/interpreter/matching_files.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/replace_question.h"
#include "machine/interpreter/session.h"
#include "machine/interpreter/text_input.h"

namespace quorvex::interpreter {

namespace {
constexpr std::size_t ChunkBytes = 64 * 1024;
constexpr char EndOfFile = 26;

bool isConsole(std::string_view name) {
    std::string upper = upperCase(name);
    return upper == "CON" || upper == "CON:";
}

// NUL as a source: no bytes, so "COPY NUL NAME" makes an empty file.
bool isNul(std::string_view name) {
    std::string upper = upperCase(name);
    return upper == "NUL" || upper == "NUL:";
}

bool isDevice(std::string_view name) {
    return isConsole(name) || isNul(name);
}

// The names of the words, "+" joining the ones it stands between into one group.
std::vector<std::vector<std::string>> groups(const std::vector<std::string>& words) {
    std::vector<std::vector<std::string>> result;
    bool joinNext = false;
    for (const std::string& word : words) {
        std::string_view rest = word;
        // Reads both ends of the word, so an empty word must not come here; parseJoin drops those.
        // "A+", "B", "C" gives {A, B} and {C}: the "+" ending the first word is carried over to
        // "B" by joinNext.
        bool joinThis = joinNext || rest.front() == '+';
        // Only the first group can stay without a name, as from a lone "+"; a later group is
        // opened by a word that begins with a name.
        if (!joinThis || result.empty()) result.emplace_back();
        joinNext = rest.back() == '+';
        while (!rest.empty()) {
            std::size_t plus = rest.find('+');
            std::string_view name = rest.substr(0, plus);
            if (!name.empty()) result.back().emplace_back(name);
            if (plus == std::string_view::npos) break;
            rest.remove_prefix(plus + 1);
        }
    }
    return result;
}

// Writes everything to the destination's pending file.
class JoinTarget {
  public:
    JoinTarget(Session& session, const std::string& path, bool exists)
        : session_(session),
          pending_(session.process.dos().openPendingFile(
              path, exists ? dos::ExistingFile::Rewrite : dos::ExistingFile::Refuse)) {}

    void write(std::string_view bytes) {
        session_.process.keepAlive();
        // Stays true only when the write throws. keepAlive runs before it is set, so that what it
        // throws is not put down to the destination.
        failedWriting_ = true;
        pending_->file().write(bytes);
        failedWriting_ = false;
    }
    void commit() {
        failedWriting_ = true;
        pending_->commit();
        failedWriting_ = false;
    }
    // Whether the failure thrown came from writing the destination, not reading a source.
    bool failedWriting() const { return failedWriting_; }

  private:
    Session& session_;
    std::unique_ptr<dos::PendingFile> pending_;
    bool failedWriting_ = false;
};

// Copies one source in pieces of ChunkBytes, so a large file is never held whole; an empty piece
// is the end of the file.
void appendFile(Session& session, JoinTarget& target, const std::string& path, bool binary) {
    dos::Dos& dos = session.process.dos();
    dos::File file = dos.openFile(path, dos::Dos::OpenMode::Read);
    for (std::string piece = file.read(ChunkBytes); !piece.empty(); piece = file.read(ChunkBytes)) {
        // Without /B the first Ctrl+Z ends this source only, and is not written itself: a piece
        // "AB", Ctrl+Z, "CD" has end 2 and adds "AB". With none found, end is npos and the whole
        // piece goes out.
        std::size_t end = binary ? std::string::npos : piece.find(EndOfFile);
        target.write(std::string_view(piece).substr(0, end));
        if (end != std::string::npos) return;
    }
}

// A last line that was not ended is written without CR LF, so nothing is added that was not typed.
void appendTyped(Session& session, JoinTarget& target) {
    TextInput input(session.process);
    while (auto line = input.next()) target.write(line->text + (line->ended ? "\r\n" : ""));
}

// Each source's files: the pattern's matches, or the name itself.
std::vector<std::string> sourceFiles(const dos::Dos& dos, const std::string& source) {
    if (isDevice(source)) return {source};
    return namedFiles(dos, source);
}

std::string destinationPath(const dos::Dos& dos, const JoinCommand& command,
                            const std::string& first) {
    if (command.destination.empty()) return dos.parse(first).text();
    std::string destination = command.destination;
    bool driveOnly = destination.size() == 2 && destination[1] == ':';
    std::optional<dos::DirectoryEntry> entry = driveOnly ? std::nullopt : dos.stat(destination);
    if (driveOnly || (entry && entry->attributes.directory))
        return joinPath(dos.parse(destination).text(), lastPart(first));
    return dos.parse(destination).text();
}
}  // namespace

// None means the arguments are not a join and `refusal` is untouched. When `refusal` is set, the
// command returned has no sources and must not go to runJoin, which reads the first file found.
std::optional<JoinCommand> parseJoin(std::string_view arguments, std::string& refusal) {
    JoinCommand command;
    std::vector<std::string> words;
    bool joined = false;
    for (std::string& word : splitArguments(arguments)) {
        if (word.empty()) continue;
        if (word.front() == '/') {
            if (equalsIgnoringCase(word, "/B")) command.binary = true;
            if (equalsIgnoringCase(word, "/Y")) command.replaceAll = true;
            // Of several /Y and /-Y the last one counts.
            if (equalsIgnoringCase(word, "/-Y")) command.replaceAll = false;
            continue;
        }
        joined = joined || word.find('+') != std::string::npos;
        words.push_back(std::move(word));
    }
    std::vector<std::vector<std::string>> parts = groups(words);
    if (parts.empty() || parts.front().empty()) return std::nullopt;
    // A single source without "+" is still taken here when it is CON or NUL.
    if (!joined && !isDevice(parts.front().front())) return std::nullopt;
    if (parts.size() > 2) {
        refusal = "Too many parameters - " + parts[2].front();
        return command;
    }
    command.sources = parts.front();
    if (parts.size() == 2) command.destination = parts[1].front();
    return command;
}

void runJoin(Session& session, const JoinCommand& command) {
    dos::Dos& dos = session.process.dos();
    // Set ahead of everything, so each early return, and an exception passing through, leaves 1;
    // only the last line clears it.
    session.errorLevel = 1;
    std::vector<std::string> files;
    for (const std::string& source : command.sources) {
        session.failureDrive = driveNamedIn(source, dos.currentDrive());
        std::vector<std::string> found = sourceFiles(dos, source);
        std::optional<dos::DirectoryEntry> entry =
            isDevice(source) || dos::hasWildcards(source) ? std::nullopt : dos.stat(source);
        bool named = !isDevice(source) && !dos::hasWildcards(source);
        // A pattern needs one match at least, while a plain name must also be an existing file and
        // not a directory. One missing source ends the command before the destination is opened.
        bool there = !found.empty() && (!named || (entry && !entry->attributes.directory));
        if (!there) {
            complain(session, "File not found - " + source);
            say(session, rightAligned("0", 9) + " file(s) copied");
            return;
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    // Without a destination the first source would be written to, and a device cannot be; this
    // also catches "CON+A".
    if (command.destination.empty() && isDevice(files.front())) {
        complain(session, "File cannot be copied onto itself");
        say(session, rightAligned("0", 9) + " file(s) copied");
        return;
    }
    session.failureDrive = driveNamedIn(command.destination, dos.currentDrive());
    std::string destination = destinationPath(dos, command, files.front());
    std::optional<dos::DirectoryEntry> existing = dos.stat(destination);
    // "COPY A+B" and "COPY A+B A" add B to A: nothing is asked.
    bool ontoFirst = !isDevice(files.front()) && dos.parse(files.front()).text() == destination;
    Overwrite overwrite = command.replaceAll ? Overwrite::All : Overwrite::Ask;
    if (existing && !ontoFirst && !mayReplace(session.process, overwrite, destination, *existing)) {
        say(session, rightAligned("0", 9) + " file(s) copied");
        return;
    }
    // Opened outside the try block, so a failure to open goes to the caller instead of being told
    // here.
    JoinTarget target(session, destination, existing.has_value());
    try {
        for (const std::string& file : files) {
            if (isNul(file)) continue;
            if (isConsole(file)) {
                appendTyped(session, target);
                continue;
            }
            say(session, upperCase(shownName(file)));
            session.failureDrive = driveNamedIn(file, dos.currentDrive());
            appendFile(session, target, file, command.binary);
        }
        // The loop left the drive of the last source here, but commit concerns the destination.
        session.failureDrive = driveNamedIn(destination, dos.currentDrive());
        target.commit();
    } catch (const Failure& failure) {
        // The destination stays as it was: its pending file goes with the target.
        bool writing = target.failedWriting();
        // A write can fail while the drive still names the source being read. This has to come
        // before the message is made, which takes its drive letter from the session.
        if (writing) session.failureDrive = driveNamedIn(destination, dos.currentDrive());
        std::string message = failureMessage(failure.code(), failureDriveLetter(session));
        // A device fault is told as a full disk only when it came from writing; while reading a
        // source it keeps its usual message.
        if (writing && failure.code() == FailureCode::DeviceFault)
            message = "Insufficient disk space";
        complain(session, message + " - " + shownName(destination) + " not copied");
        say(session, rightAligned("0", 9) + " file(s) copied");
        return;
    }
    // One file results however many sources went into it.
    say(session, rightAligned("1", 9) + " file(s) copied");
    session.errorLevel = 0;
}

}  // namespace quorvex::interpreter
