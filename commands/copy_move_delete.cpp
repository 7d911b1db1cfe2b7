#include "commands/copy_move_delete.h"

#include <optional>
#include <string>
#include <vector>

#include "console/colours.h"
#include "core/shell.h"
#include "input/prompts.h"
#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/pc/code_page_437.h"
#include "screens/target_select.h"

namespace quorvex {

namespace {
constexpr int MoveCommand = 2;
constexpr int CopyLineColumn = 20, CopiedColumn = 15, DeleteListColumn = 30, QuestionColumn = 15,
              AttribColumn = 10, ReadOnlyColumn = 25;
constexpr int RuleLength = 50;
constexpr int HostNameColumn = 2, HostNameWidth = 27, HostNameColour = colour::LightGrey;
constexpr char HorizontalLine = '\xC4';  // code page 437 box drawing, character 196
constexpr std::size_t CompareBlock = 1 << 20;

// A backslash is added only when the directory does not end in one: "C:\DOCS" gives
// "C:\DOCS\A.TXT", and the root "C:\" gives "C:\A.TXT".
std::string fullSourcePath(const std::string& sourceDir, const std::string& name) {
    if (!sourceDir.empty() && sourceDir.back() == '\\') return sourceDir + name;
    return sourceDir + "\\" + name;
}

State refuseCopyOntoItself(Shell& shell) {
    TextScreen& screen = shell.screen;
    shell.console.bell();
    screen.setColour(colour::LightMagenta);
    screen.tabTo(CopyLineColumn);
    screen.printText("YOU CANNOT COPY A FILE ONTO ITSELF", Ending::EndLine);
    keyPrompt(shell);
    return State::DriveSelect;
}

// The host's own name of a listed name, when it is more than the name in other case (so
// REPORT~1.TXT and REPORT~2.TXT can be told apart); empty otherwise, and for a pattern.
std::string hostNameBeside(const dos::Dos& dos, const std::string& name) {
    if (dos::hasWildcards(name)) return "";
    try {
        std::optional<std::string> host = dos.longName(name);
        std::string shortName = name.substr(name.find_last_of("\\:") + 1);
        if (!host || equalsIgnoringCase(*host, shortName)) return "";
        return pc::codePage437Text(*host).substr(0, HostNameWidth);
    } catch (const Failure&) {
        return "";
    }
}

// Lists the names and asks the delete question; false when the answer is "n" or "N". The host
// name of each stands to the left of it, where the list leaves the row blank.
bool confirmDeletion(Shell& shell) {
    TextScreen& screen = shell.screen;
    const SelectionList& selection = shell.state.selection;
    screen.printText("", Ending::EndLine);
    int listColour = screen.colour();
    for (int i = 1; i <= selection.count; ++i) {
        if (std::string host = hostNameBeside(shell.machine.dos(), selection[i]); !host.empty()) {
            screen.setColour(HostNameColour);
            screen.tabTo(HostNameColumn);
            screen.printText(host, Ending::Stay);
            screen.setColour(listColour);
        }
        screen.tabTo(DeleteListColumn);
        screen.printText(selection[i], Ending::EndLine);
    }
    screen.setColour(colour::LightMagenta);
    screen.tabTo(QuestionColumn);
    screen.printText("Are you sure you want the above DELETED (Y/N)?", Ending::EndLine);
    std::string key = keyPrompt(shell);
    return key != "n" && key != "N";
}

// --- MOVE's deletion: only sources whose copy is identical go.

struct SplitPath {
    std::string directory;  // "C:\DOCS" or "C:\"
    std::string name;       // "A.TXT" or "*.BAK"
};

SplitPath splitPath(const std::string& path) {
    std::size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return {"", path};
    std::string directory = path.substr(0, slash);
    // A root keeps its backslash: "C:\A.TXT" is cut at index 2, leaving "C:", which alone would
    // mean the drive's current directory to DOS.
    if (directory.size() == 2 && directory[1] == ':') directory += '\\';
    return {directory, path.substr(slash + 1)};
}

// Why a source stays; nothing when its copy is identical and it may go.
enum class KeepReason { NotCopied, CopyDiffers, SameFile, Unreadable };

// Owns one read handle for its scope, so sameBytes closes both files on every way out, a Failure
// included. It cannot be copied, since two owners would close the same handle.
class OpenHandle {
  public:
    OpenHandle(dos::Dos& dos, const std::string& path)
        : dos_(dos), handle_(dos.open(path, dos::Dos::OpenMode::Read)) {}
    ~OpenHandle() {
        try {
            dos_.close(handle_);
        } catch (const Failure&) {
            // A read handle has nothing to lose on close.
        }
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    std::string read(std::size_t count) { return dos_.read(handle_, count); }

  private:
    dos::Dos& dos_;
    int handle_;
};

// Stops at the first block that differs. A shorter file shows up as a shorter or empty block, and
// only two empty blocks together mean that both files ended with all bytes equal. Two equal files
// of 1.5 MiB take a full pass, a half pass and an empty one.
bool sameBytes(dos::Dos& dos, const std::string& left, const std::string& right) {
    OpenHandle leftFile(dos, left);
    OpenHandle rightFile(dos, right);
    for (;;) {
        std::string leftBlock = leftFile.read(CompareBlock);
        std::string rightBlock = rightFile.read(CompareBlock);
        if (leftBlock != rightBlock) return false;
        if (leftBlock.empty()) return true;
    }
}

// Only nullopt lets the caller delete. A Failure from any check becomes Unreadable, so a doubtful
// copy leaves the source in place and the remaining matches are still checked.
std::optional<KeepReason> reasonToKeep(dos::Dos& dos, const std::string& source,
                                       const dos::DirectoryEntry& sourceEntry,
                                       const std::string& copy) {
    try {
        std::optional<dos::DirectoryEntry> copyEntry = dos.stat(copy);
        if (!copyEntry || copyEntry->attributes.directory) return KeepReason::NotCopied;
        auto sourceIdentity = dos.hostIdentity(source);
        // This must come before the byte comparison: a file reached by two paths matches itself,
        // and deleting it would destroy the only copy. Without a source identity the test is
        // passed over.
        if (sourceIdentity && sourceIdentity == dos.hostIdentity(copy)) return KeepReason::SameFile;
        if (copyEntry->size != sourceEntry.size) return KeepReason::CopyDiffers;
        if (!sameBytes(dos, source, copy)) return KeepReason::CopyDiffers;
        return std::nullopt;
    } catch (const Failure&) {
        return KeepReason::Unreadable;
    }
}

const char* keepText(KeepReason reason) {
    switch (reason) {
        case KeepReason::NotCopied:
            return "kept: it was not copied";
        case KeepReason::CopyDiffers:
            return "kept: its copy is not the same";
        case KeepReason::SameFile:
            return "kept: the copy is the file itself";
        case KeepReason::Unreadable:
            return "kept: its copy could not be checked";
    }
    return "kept";
}

struct KeptSource {
    std::string path;
    KeepReason reason;
};

// Deletes the sources one name or pattern at a time, each match only when the destination
// holds an identical copy; a name that matches nothing fails with 53 as DELETE does.
std::vector<KeptSource> deleteCopiedSources(Shell& shell) {
    dos::Dos& dos = shell.machine.dos();
    const ShellState& state = shell.state;
    std::vector<KeptSource> kept;
    for (int i = 1; i <= state.selection.count; ++i) {
        SplitPath source = splitPath(state.selection[i]);
        std::vector<dos::DirectoryEntry> matches;
        for (dos::DirectoryEntry& entry : dos.listDirectory(source.directory)) {
            const dos::Attributes& attributes = entry.attributes;
            if (attributes.directory || attributes.hidden || attributes.system) continue;
            // The name is tried as a pattern against entry.name; a name without wildcards may also
            // equal longName exactly, letter case included.
            if (dos::matchesPattern(source.name, entry.name) ||
                (!dos::hasWildcards(source.name) && entry.longName == source.name))
                matches.push_back(std::move(entry));
        }
        if (matches.empty()) dos.deleteFiles(state.selection[i]);  // fails: nothing matches
        for (const dos::DirectoryEntry& match : matches) {
            std::string sourcePath = fullSourcePath(source.directory, match.name);
            std::string copyPath = fullSourcePath(state.targetDir, match.longName);
            if (auto reason = reasonToKeep(dos, sourcePath, match, copyPath))
                kept.push_back({sourcePath, *reason});
            else
                dos.deleteFiles(sourcePath);
        }
    }
    return kept;
}

// The region makes a failure during the question or the deletion count as location::Delete. Kept
// sources are listed with their reasons and held by ClickPrompt, since a Rescan would hide them.
State finishMove(Shell& shell) {
    auto scope = shell.region(location::Delete);
    if (!confirmDeletion(shell)) return State::Rescan;
    std::vector<KeptSource> kept = deleteCopiedSources(shell);
    if (kept.empty()) return State::Rescan;
    TextScreen& screen = shell.screen;
    screen.setColour(colour::LightMagenta);
    for (const KeptSource& source : kept) {
        screen.tabTo(CopiedColumn);
        screen.printText(source.path + " " + keepText(source.reason), Ending::EndLine);
    }
    return State::ClickPrompt;
}
}  // namespace

State runCopyMove(Shell& shell) {
    ShellState& state = shell.state;
    if (targetSelect(shell) == ChooserResult::Cancelled) return State::Quit;
    TextScreen& screen = shell.screen;
    // One COPY for each name, one press: "All" at a replace question answers for the rest.
    dos::Process::Series press(shell.machine);
    for (int i = 1; i <= state.selection.count; ++i) {
        state.selection.at(i) = fullSourcePath(state.sourceDir, state.selection[i]);
        if (state.sourceDir == state.currentDir) return refuseCopyOntoItself(shell);
        state.commandLine = "COPY " + state.selection[i] + " " + state.targetDrive;
        screen.tabTo(CopyLineColumn);
        bool copied = shell.commandShell.run(state.commandLine) == 0;
        screen.tabTo(CopiedColumn);
        // COPY has said why a file was not copied; the line under it must not claim it was.
        screen.printText(
            state.selection[i] + (copied ? " copied to " : " not copied to ") + state.targetDir,
            Ending::EndLine);
    }
    if (state.commandNumber == MoveCommand) return finishMove(shell);
    return State::ClickPrompt;
}

State runDelete(Shell& shell) {
    const SelectionList& selection = shell.state.selection;
    if (!confirmDeletion(shell)) return State::Rescan;
    // A Failure from one name ends the loop: names before it are already deleted, later ones are
    // untouched.
    for (int i = 1; i <= selection.count; ++i) shell.machine.dos().deleteFiles(selection[i]);
    return State::Rescan;
}

// Each name takes three runs: show, change, show again. Any key other than Y or y clears
// read-only, so "ATTRIB A.TXT" is followed by "ATTRIB A.TXT +r" or "ATTRIB A.TXT -r". Only the
// exit code of the change counts, and one non-zero code makes the command end in ClickPrompt after
// the last name.
State runAttrib(Shell& shell) {
    ShellState& state = shell.state;
    TextScreen& screen = shell.screen;
    bool refused = false;  // a change ATTRIB could not make, which the Rescan would hide
    for (int i = 1; i <= state.selection.count; ++i) {
        const std::string show = "ATTRIB " + state.selection[i];
        screen.setColour(colour::White);
        state.commandLine = show;
        screen.tabTo(AttribColumn);
        shell.commandShell.run(state.commandLine);
        screen.tabTo(ReadOnlyColumn);
        screen.printText("SET TO READ ONLY (Y/N)?", Ending::EndLine);
        std::string key = keyPrompt(shell);
        state.commandLine = show + (key == "Y" || key == "y" ? " +r" : " -r");
        if (shell.commandShell.run(state.commandLine) != 0) refused = true;
        state.commandLine = show;
        shell.commandShell.run(state.commandLine);
        screen.printText(std::string(RuleLength, HorizontalLine), Ending::EndLine);
    }
    return refused ? State::ClickPrompt : State::Rescan;
}

}  // namespace quorvex
