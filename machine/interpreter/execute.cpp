#include "machine/interpreter/execute.h"

#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "machine/dos/new_name.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/failure_text.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/file_input.h"
#include "machine/interpreter/help_command.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/pipe_file.h"
#include "machine/interpreter/program_search.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
void changeDrive(Session& session, char letter) {
    dos::Dos& dos = session.process.dos();
    // Expects a capital: 'C' gives drive 2.
    int drive = letter - 'A';
    if (!dos.driveExists(drive)) {
        complain(session, "Invalid drive specification");
        return;
    }
    dos.setCurrentDrive(drive);
    // The drive is current all the same; the user hears about it and is not asked anything.
    if (!dos.driveReady(drive)) complain(session, notReadyMessage(letter));
}

// "/?" alone, as after any command at a DOS prompt: the command's HELP.
bool asksForHelp(std::string_view arguments) {
    return trimmed(arguments) == "/?";
}

// "PKZIP" of "Z:\PKZIP.EXE".
std::string_view programName(std::string_view path) {
    std::string_view name = lastPart(path);
    // Cuts at the first dot; without one, find gives npos and the whole name is kept.
    return name.substr(0, name.find('.'));
}

// Help comes before the command itself, but only if a topic exists; otherwise the command receives
// "/?" as its argument.
void dispatch(Session& session, const CommandWord& word) {
    if (word.driveChange) {
        changeDrive(session, word.name.front());
    } else if (word.internal && asksForHelp(word.arguments) && findHelpTopic(word.name)) {
        runHelp(session, word.name);
    } else if (word.internal) {
        // The result is used unchecked, so each name in internalCommandNames() must also be found
        // by findInternalCommand.
        findInternalCommand(word.name)->run(session, word.arguments);
    } else {
        // Matters only if the word turns out to be a batch file: named inside a running batch it
        // is entered as Chain, at the prompt as Call.
        BatchEntry entry = session.batch ? BatchEntry::Chain : BatchEntry::Call;
        runProgramWord(session, word.name, word.arguments, entry);
    }
}

// Restores the output the session had when a redirected command is done with its file.
class OutputScope {
  public:
    // The old pointer is saved before it is overwritten. The new output is only borrowed and must
    // outlive the scope.
    OutputScope(Session& session, Output& output) : session_(session), saved_(session.output) {
        session.output = &output;
    }
    // Runs during an exception too, so the session is not left pointing at an output that is gone.
    // A copy would restore a second time, hence the deleted copy operations.
    ~OutputScope() { session_.output = saved_; }
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;

  private:
    Session& session_;
    Output* saved_;
};

// The file a redirection writes: `>` a new content named over the file when the command
// ends, `>>` text added at the end of the file there (a new content where there is none).
void openRedirection(std::optional<FileOutput>& output, dos::Process& process,
                     const Redirection& redirection) {
    dos::Dos& dos = process.dos();
    if (redirection.mode == Redirection::Mode::Append) {
        try {
            output.emplace(process, dos.openFile(redirection.target, dos::OpenMode::Append));
            return;
        } catch (const Failure& failure) {
            if (failure.code() != FailureCode::FileNotFound) throw;
        }
    }
    output.emplace(process, dos.openPendingFile(redirection.target, dos::ExistingFile::Rewrite));
}

// Whether the path names the device `device`, in any directory and with any extension.
bool namesDevice(std::string_view path, std::string_view device) {
    std::string_view name = lastPart(path);
    return dos::isDeviceName(name) && equalsIgnoringCase(name.substr(0, name.find('.')), device);
}

// Where a command of a pipe reads and writes unless its own redirection says otherwise.
struct PipeEnds {
    InputSource* input = nullptr;  // what the command before it wrote
    Output* output = nullptr;      // for the command after it
};

// Runs the command with its standard output and input where the line sends them, for an
// internal command and a program alike.
void runRedirected(Session& session, const CommandWord& word, const SplitLine& split,
                   PipeEnds pipe) {
    dos::Process& process = session.process;
    dos::Dos& dos = process.dos();
    const Redirection& redirection = split.redirection;
    bool redirectsOutput = redirection.mode != Redirection::Mode::None;
    if ((redirectsOutput && redirection.target.empty()) || (split.input && split.input->empty())) {
        complain(session, redirectsOutput && redirection.target.empty() ? "File creation error"
                                                                        : "File not found");
        return;
    }
    std::optional<FileInput> fileInput;
    NullInput nullInput;
    InputSource* input = pipe.input;
    // CON is the keyboard and the screen, as when nothing is redirected; NUL keeps nothing
    // and gives nothing.
    if (split.input && namesDevice(*split.input, "CON")) input = nullptr;
    if (split.input && !namesDevice(*split.input, "CON")) {
        if (namesDevice(*split.input, "NUL")) {
            input = &nullInput;
        } else {
            session.failureDrive = driveNamedIn(*split.input, dos.currentDrive());
            fileInput.emplace(process, dos.open(*split.input, dos::Dos::OpenMode::Read));
            input = &*fileInput;
        }
    }
    NullOutput nullOutput;
    std::optional<FileOutput> fileOutput;
    int outputDrive = -1;
    Output* output = pipe.output;
    if (redirectsOutput && namesDevice(redirection.target, "CON")) output = nullptr;
    if (redirectsOutput && !namesDevice(redirection.target, "CON")) {
        if (namesDevice(redirection.target, "NUL")) {
            output = &nullOutput;
        } else {
            // No other device is attached.
            if (dos::isDeviceName(lastPart(redirection.target)))
                throw Failure(FailureCode::BadFileName);
            outputDrive = driveNamedIn(redirection.target, dos.currentDrive());
            session.failureDrive = outputDrive;
            openRedirection(fileOutput, process, redirection);
            output = &*fileOutput;
        }
    }
    session.failureDrive = -1;
    try {
        dos::Process::Redirection streams(process, output, input);
        std::optional<OutputScope> scope;
        if (output) scope.emplace(session, *output);
        dispatch(session, word);
    } catch (const Failure&) {
        // A failure to write the output concerns the drive written, not the current one.
        if (fileOutput && fileOutput->failed()) session.failureDrive = outputDrive;
        throw;
    }
    if (!fileOutput) return;
    session.failureDrive = outputDrive;
    fileOutput->finish();
    session.failureDrive = -1;
}
}  // namespace

char failureDriveLetter(const Session& session) {
    // -1 means that no drive was selected, and the current one is named instead.
    int drive =
        session.failureDrive >= 0 ? session.failureDrive : session.process.dos().currentDrive();
    return static_cast<char>('A' + drive);
}

void reportFailure(Session& session, FailureCode code) {
    complain(session, failureMessage(code, failureDriveLetter(session)));
}

void runProgramWord(Session& session, std::string_view name, std::string_view arguments,
                    BatchEntry entry) {
    dos::Process& process = session.process;
    auto program = findProgramFile(process.dos(), process.environment(), name);
    if (!program) {
        complain(session, "Bad command or file name");
        session.errorLevel = NotRun;
        return;
    }
    std::string tail = trimmed(arguments);
    switch (program->kind) {
        case ProgramKind::StandIn:
            if (asksForHelp(tail) && findHelpTopic(programName(program->path))) {
                runHelp(session, programName(program->path));
                return;
            }
            session.errorLevel = process.exec(program->path, tail);
            return;
        case ProgramKind::Host:
            session.errorLevel = process.exec(program->path, tail);
            return;
        case ProgramKind::DosProgram:
            // Its command tail is the line after its name as typed, blanks and all.
            session.errorLevel = process.exec(program->path, arguments);
            return;
        case ProgramKind::Batch:
            runBatchFile(session, program->path, tail, entry);
            return;
        case ProgramKind::Foreign:
            complain(session, "Cannot run " + program->path + ": not a program for this machine");
            session.errorLevel = NotRun;
            return;
    }
}

namespace {
// One command of the line, its failures reported so that a pipe goes on with the next one.
void runCommand(Session& session, std::string_view text, PipeEnds pipe) {
    SplitLine split = takeRedirection(text);
    if (trimmed(split.line).empty()) return;
    CommandWord word = splitCommandWord(split.line, internalCommandNames());
    try {
        if (split.redirection.mode == Redirection::Mode::None && !split.input && !pipe.input &&
            !pipe.output) {
            dispatch(session, word);
        } else {
            runRedirected(session, word, split, pipe);
        }
    } catch (const Failure& failure) {
        reportFailure(session, failure.code());
        session.errorLevel = NotRun;
    } catch (const std::bad_alloc&) {
        complain(session, "Insufficient memory");
        session.errorLevel = NotRun;
    } catch (const std::system_error&) {
        complain(session, "General failure");
        session.errorLevel = NotRun;
    }
}

// "A | B | C": each command runs to its end, its standard output kept for the next one's
// standard input.
void runPipeline(Session& session, const std::vector<std::string>& commands) {
    std::unique_ptr<PipeFile> before;
    for (std::size_t index = 0; index < commands.size(); ++index) {
        std::unique_ptr<PipeFile> after;
        if (index + 1 < commands.size()) after = std::make_unique<PipeFile>(session.process);
        runCommand(session, commands[index], {before.get(), after.get()});
        before = std::move(after);
        session.failureDrive = -1;
    }
}
}  // namespace

void executeLine(Session& session, std::string_view line) {
    session.failureDrive = -1;
    std::vector<std::string> commands = splitPipeline(line);
    try {
        if (commands.size() == 1) {
            runCommand(session, commands.front(), {});
        } else {
            runPipeline(session, commands);
        }
    } catch (const PipeFileError&) {
        complain(session, "Intermediate file error during pipe");
        session.errorLevel = NotRun;
    } catch (const Interrupted&) {
        // Ctrl+C: the batch files running stop with the line they were on.
        if (session.batch) throw;
        writeToScreen(session, "^C\r\n");
    }
    // What the line wrote reaches its disks before the next one runs.
    try {
        session.process.dos().flush();
    } catch (const Failure& failure) {
        reportFailure(session, failure.code());
        session.errorLevel = NotRun;
    }
}

}  // namespace quorvex::interpreter
