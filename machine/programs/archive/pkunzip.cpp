// PKUNZIP: tests, lists and unpacks zip archives.
#include <cctype>

#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/dos/umask_scope.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/path_text.h"
#include "machine/programs/archive/archive_names.h"
#include "machine/programs/archive/archive_programs.h"
#include "machine/programs/archive/unzip_actions.h"

namespace quorvex {

namespace {

using namespace archive;

enum class UnzipAction { Extract, Test, List };

// The parsed command line, shared by every archive of a pattern. It travels by non-const reference
// down to extractArchive, so a change made there to the extract options holds for the archives
// that follow.
struct UnzipCommand {
    UnzipAction action = UnzipAction::Extract;
    ListDetail detail = ListDetail::Full;
    ExtractOptions extract;
    std::string archive;  // as typed, ".ZIP" added; may be a pattern
    std::string target;   // empty: the current directory
};

// Options are letters after "-", alone or run together ("-td", "-vbd"), meaning their
// letters together; a test or a listing unpacks nothing.
std::optional<UnzipCommand> parseUnzipCommand(std::string_view tail, ScreenLines& screen) {
    UnzipCommand command;
    bool test = false, list = false;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        // Options count only before the archive's name. Once that is set, a word starting with "-"
        // is taken as the target directory. A lone "-" has no letters and changes nothing.
        if (word.front() == '-' && command.archive.empty()) {
            for (char letter : word.substr(1)) {
                // The cast keeps characters above 127 from reaching tolower as negative values,
                // which is undefined behaviour.
                switch (std::tolower(static_cast<unsigned char>(letter))) {
                    case 'd':
                        command.extract.directories = Directories::Recreate;
                        break;
                    case 't':
                        test = true;
                        break;
                    case 'v':
                        list = true;
                        break;
                    case 'b':
                        // This sets only the detail of a listing. Without "v" the action does not
                        // change, so "-b" alone still unpacks.
                        command.detail = ListDetail::Brief;
                        break;
                    case 'o':
                        command.extract.overwrite = Overwrite::All;
                        break;
                    default:
                        screen.line(std::string("PKUNZIP: Unknown option -") + letter);
                        return std::nullopt;
                }
            }
        } else if (command.archive.empty()) {
            command.archive = withZipExtension(word);
        } else if (command.target.empty()) {
            command.target = word;
        } else {
            screen.line("PKUNZIP: Too many names: " + word);
            return std::nullopt;
        }
    }
    if (command.archive.empty()) {
        screen.line("Usage: PKUNZIP [-d] [-t] [-v[b]] [-o] archive[.ZIP] [target-directory]");
        return std::nullopt;
    }
    // The letters' order does not matter. A test wins over a listing, and either wins over
    // unpacking, so "-vt" tests.
    command.action = test ? UnzipAction::Test : list ? UnzipAction::List : UnzipAction::Extract;
    return command;
}

// The archives a name or a pattern stands for, as full DOS paths.
std::vector<std::string> matchingArchives(Disk& disk, const std::string& typed) {
    std::string path = disk.fullPath(typed);
    // The backslash stays with the directory: "C:\WORK\A*.ZIP" splits into "C:\WORK\" and
    // "A*.ZIP". Only the last part is matched as a pattern.
    std::size_t cut = path.find_last_of('\\');
    std::string directory = path.substr(0, cut + 1);
    std::string last = path.substr(cut + 1);
    std::vector<std::string> archives;
    // A plain name must be an existing file. A missing one, or a directory, gives an empty list,
    // which runUnzip reports as nothing found.
    if (!dos::hasWildcards(last)) {
        std::optional<dos::DirectoryEntry> entry = disk.stat(path);
        if (entry && !entry->attributes.directory) archives.push_back(path);
        return archives;
    }
    for (const dos::DirectoryEntry& entry : disk.list(directory))
        if (!entry.attributes.directory && dos::matchesPattern(last, entry.name))
            archives.push_back(interpreter::pathInDirectory(directory, entry.name));
    return archives;
}

// The result is a number of faults, not an exit code. An archive that cannot be opened counts as
// one and does not stop the others that the pattern matched.
int unpackOne(ScreenLines& screen, Disk& disk, const std::string& archive, UnzipCommand& command,
              const std::string& target) {
    std::string reason;
    // The default consistency check applies here. The handle owns the archive until this function
    // returns, and the actions below only borrow it through zip.get().
    OpenZip zip = openForReading(disk, archive, reason);
    if (!zip) {
        screen.line("PKUNZIP: " + archive + " " + reason);
        return 1;
    }
    switch (command.action) {
        case UnzipAction::Test:
            return testArchive(screen, disk, archive, zip.get());
        case UnzipAction::List:
            screen.line("Searching ZIP: " + archive);
            listArchive(screen, zip.get(), command.detail);
            // A listing adds no faults once the archive has opened.
            return 0;
        case UnzipAction::Extract:
            screen.line("Searching ZIP: " + archive);
            return extractArchive(screen, disk, zip.get(), archive, target, command.extract);
    }
    return 0;
}

// Runs the action over each matching archive. The target directory is checked first, so an
// extraction into a missing one ends before any archive is opened.
int runUnzip(ScreenLines& screen, Disk& disk, UnzipCommand& command) {
    std::string target = disk.fullPath(command.target.empty() ? "." : command.target);
    // A test or a listing writes no files, so a bad target is not an error for them.
    if (command.action == UnzipAction::Extract) {
        std::optional<dos::DirectoryEntry> entry = disk.stat(target);
        if (!entry || !entry->attributes.directory) {
            screen.line("PKUNZIP: Target directory " + command.target + " not found");
            return 1;
        }
    }
    std::vector<std::string> archives = matchingArchives(disk, command.archive);
    if (archives.empty()) {
        screen.line("PKUNZIP: No zip file(s) found for " + command.archive);
        return 1;
    }
    int faults = 0;
    for (const std::string& archive : archives)
        faults += unpackOne(screen, disk, archive, command, target);
    // The sum is reduced to 0 or 1, so the exit code tells whether anything failed but not how
    // much.
    return faults == 0 ? 0 : 1;
}

}  // namespace

// A command that does not parse ends with 1 before any disk work. The screen is made outside the
// try block so that the handler can still write the failure's text.
int pkunzipMain(dos::Process& process, std::string_view commandTail) {
    ScreenLines screen(process);
    std::optional<UnzipCommand> command = parseUnzipCommand(commandTail, screen);
    if (!command) return 1;
    fixTimeZone();
    // Every file made takes the same mask, read once.
    dos::UmaskReadOnce umask;
    Disk disk(process.dos());
    try {
        return runUnzip(screen, disk, *command);
    } catch (const Failure& failure) {
        screen.line("PKUNZIP: " + failureText(failure.code()));
        return 1;
    }
}

}  // namespace quorvex
