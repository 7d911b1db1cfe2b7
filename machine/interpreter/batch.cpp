/*
 * Runs batch files line by line: a file is read whole and split into the lines of a BatchFrame,
 * and each line has its % references replaced before executeLine gets it. Commands run from a line
 * act back on that frame through session.batch: GOTO sets `next`, SHIFT raises `shift`, and a
 * chained batch file is left in `chainTo` for the loop to load once the line returns. Entering
 * with BatchEntry::Call nests a frame of its own instead, so session.batch has to point at the
 * innermost running frame.
 */
#include "machine/interpreter/batch.h"

#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/execute.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
// Deeper CALLs than this are a batch file calling itself without end.
constexpr int MaximumBatchDepth = 32;
constexpr std::size_t ReadChunkBytes = 64 * 1024;

class EnvironmentVariables final : public BatchVariables {
  public:
    explicit EnvironmentVariables(const dos::Environment& environment)
        : environment_(environment) {}
    std::string value(std::string_view name) const override {
        // Names are looked up in capitals, so %path% and %PATH% read the same variable; an unset
        // one expands to nothing.
        return environment_.get(upperCase(name)).value_or("");
    }

  private:
    const dos::Environment& environment_;
};

std::string readWholeFile(dos::Dos& dos, const std::string& path) {
    int handle = dos.open(path, dos::Dos::OpenMode::Read);
    std::string text;
    try {
        for (std::string piece = dos.read(handle, ReadChunkBytes); !piece.empty();
             piece = dos.read(handle, ReadChunkBytes)) {
            text += piece;
        }
    } catch (...) {
        // The handle is a plain number that nothing closes by itself, so a failed read has to
        // close it before the failure goes on.
        dos.close(handle);
        throw;
    }
    dos.close(handle);
    return text;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::size_t end = text.find('\x1a');  // the DOS end-of-file mark
    if (end != std::string_view::npos) text = text.substr(0, end);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t newline = text.find('\n', start);
        // A last line without a newline still counts, while a newline at the very end adds no
        // empty line: "A\r\nB" and "A\r\nB\r\n" both give two lines.
        if (newline == std::string_view::npos) newline = text.size();
        std::string line(text.substr(start, newline - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = newline + 1;
    }
    return lines;
}

void load(Session& session, BatchFrame& frame, const std::string& path,
          std::string_view arguments) {
    // Reading comes first, so a file that cannot be read throws before the frame is changed.
    frame.lines = splitLines(readWholeFile(session.process.dos(), path));
    frame.next = 0;
    frame.shift = 0;
    frame.ended = false;
    frame.parameters = {path};
    for (std::string& word : splitArguments(arguments)) frame.parameters.push_back(std::move(word));
}

// Puts the running batch frame in place for as long as it runs.
class BatchScope {
  public:
    BatchScope(Session& session, BatchFrame& frame) : session_(session), outer_(session.batch) {
        session.batch = &frame;
        ++session.batchDepth;
    }
    // Runs on exceptions too, so session.batch is not left pointing at a frame that has gone out
    // of scope.
    ~BatchScope() {
        session_.batch = outer_;
        --session_.batchDepth;
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

  private:
    Session& session_;
    BatchFrame* outer_;
};

void runLines(Session& session, BatchFrame& frame) {
    EnvironmentVariables variables(session.process.environment());
    while (!frame.ended && !session.exitRequested && frame.next < frame.lines.size()) {
        // `next` moves on before the line runs, so that the position a GOTO sets is not stepped
        // over afterwards.
        std::string text = trimmed(frame.lines[frame.next++]);
        if (text.empty() || text.front() == ':') continue;
        bool shown = session.echo == Echo::On;
        if (text.front() == '@') {
            shown = false;
            text.erase(0, 1);
        }
        // The "@" was looked for before expansion, so one that comes out of a parameter or
        // variable does not hide the line.
        std::string line = expandBatchLine(text, frame.parameters, frame.shift, variables);
        if (shown) session.screen.write("\r\n" + promptText(session.process) + line + "\r\n");
        executeLine(session, line);
        if (frame.chainTo) {
            // The request is copied out and cleared before loading; left set, it would load the
            // file again after its every line. Loading replaces the lines, so the rest of the
            // calling file does not run.
            auto [path, arguments] = *frame.chainTo;
            frame.chainTo.reset();
            try {
                load(session, frame, path, arguments);
            } catch (const Failure& failure) {
                reportFailure(session, failure.code());
                return;
            }
        }
    }
}
}  // namespace

void runBatchFile(Session& session, const std::string& path, std::string_view arguments,
                  BatchEntry entry) {
    // Only a request is left here, because the caller's loop is still inside executeLine. The
    // depth does not grow, so files chaining to each other are not held by the nesting limit. With
    // no batch running, Chain falls through and runs like Call.
    if (entry == BatchEntry::Chain && session.batch) {
        session.batch->chainTo = std::pair{path, std::string(arguments)};
        return;
    }
    // The depth is 0 at the prompt, so 32 files can be nested and the 33rd is refused.
    if (session.batchDepth >= MaximumBatchDepth) {
        complain(session, "Batch files nested too deeply");
        return;
    }
    BatchFrame frame;
    load(session, frame, path, arguments);
    Echo echoBefore = session.echo;
    // Only the outermost file restores echo; an ECHO OFF in a called file stays in force for its
    // caller.
    bool outermost = session.batch == nullptr;
    // Back at the prompt, echo is as it was before the batch file ran, even after Ctrl+C.
    try {
        BatchScope scope(session, frame);
        runLines(session, frame);
    } catch (const Interrupted&) {
        if (outermost) session.echo = echoBefore;
        throw;
    }
    if (outermost) session.echo = echoBefore;
}

void runCall(Session& session, std::string_view arguments) {
    CommandWord word = splitCommandWord(arguments, internalCommandNames());
    if (word.name.empty()) return;
    if (word.internal || word.driveChange) {
        // Internal commands and drive changes take the whole text as an ordinary line; only a
        // program word needs BatchEntry::Call, which makes a batch file come back.
        executeLine(session, arguments);
        return;
    }
    runProgramWord(session, word.name, word.arguments, BatchEntry::Call);
}

void runGoto(Session& session, std::string_view arguments) {
    BatchFrame* frame = session.batch;
    if (!frame) return;
    std::string label = trimmed(arguments);
    if (!label.empty() && label.front() == ':') label.erase(0, 1);
    label = upperCase(trimmed(label));
    // The search starts at the top of the file, so GOTO can jump backwards and the first of two
    // equal labels wins. The whole label is compared, without regard to case.
    for (std::size_t index = 0; index < frame->lines.size(); ++index) {
        std::string text = trimmed(frame->lines[index]);
        if (text.empty() || text.front() != ':') continue;
        if (upperCase(trimmed(std::string_view(text).substr(1))) == label) {
            frame->next = index + 1;
            return;
        }
    }
    complain(session, "Label not found");
    frame->ended = true;
}

void runShift(Session& session, std::string_view) {
    // At least one parameter stays in reach: with a file name and one word, the first SHIFT moves
    // `shift` to 1 and further ones change nothing.
    if (session.batch && session.batch->shift + 1 < session.batch->parameters.size())
        ++session.batch->shift;
}

}  // namespace quorvex::interpreter
