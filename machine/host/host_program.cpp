/*
 * Tells host executables from DOS programs, turns a command tail into an argument list and runs a
 * host program inside the machine until it ends. The run is a polling loop: what the child writes
 * goes through a HostTerminal into video memory, and keys popped from the machine's keyboard go
 * back to it as terminal bytes. With standard output redirected, the captured stream goes to the
 * process's own output and the rest reaches the screen as teletype text. Redirected input is
 * copied whole into a temporary file before the child starts.
 */
#include "machine/host/host_program.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "machine/dos/dos.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/host/host_terminal.h"

namespace quorvex::host {

namespace {
constexpr std::size_t MagicBytes = 4;
// How long one quiet round of the loop sleeps on the program's output, then on the front end.
constexpr std::chrono::milliseconds OutputWait{10};
constexpr std::int64_t InputWaitMs = 20;
const char* const ControlC = "\x03";

std::string firstBytes(dos::Dos& dos, std::string_view path) {
    return dos.openFile(path, dos::OpenMode::Read).read(MagicBytes);
}

bool isComName(std::string_view path) {
    if (path.size() < 4) return false;
    std::string_view extension = path.substr(path.size() - 4);
    return extension == ".COM" || extension == ".com";
}
}  // namespace

HostFileKind classifyHostFile(dos::Dos& dos, std::string_view path) {
    try {
        std::string magic = firstBytes(dos, path);  // a FIFO or device is refused here
        // The signature is tested before the name, so a .COM file that holds an ELF image or a
        // script never counts as DOS code, even when the host may not execute it.
        if (magic.starts_with("MZ") || magic.starts_with("ZM")) return HostFileKind::DosProgram;
        // The literal is in two pieces because a hex escape takes in every hex digit that follows,
        // and the E of ELF is one.
        bool image = magic.starts_with(
                         "\x7f"
                         "ELF") ||
                     magic.starts_with("#!");
        if (!image) return isComName(path) ? HostFileKind::DosProgram : HostFileKind::Other;
        std::filesystem::path hostFile = dos.hostPath(path);
        return !hostFile.empty() && hostMayExecute(hostFile) ? HostFileKind::Program
                                                             : HostFileKind::Other;
    } catch (const Failure&) {
        return HostFileKind::Other;
    }
}

// A quote opens a word even when nothing is inside it, so "" gives an empty argument, and a"b c"d
// gives the single word ab cd. A slash does not start a new word here, which keeps host paths
// whole.
std::vector<std::string> hostArguments(std::string_view tail) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char character : tail) {
        if (character == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (character == ' ' || character == '\t')) {
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word.push_back(character);
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

namespace {
// Redirected standard input, read to its end into a host file with no name for the program.
class InputFile {
  public:
    explicit InputFile(dos::Process& process) : file_(std::tmpfile()) {
        if (!file_) throw std::system_error(errno, std::generic_category(), "tmpfile");
        std::string bytes;
        for (std::string piece = process.readInput(); !piece.empty(); piece = process.readInput()) {
            // Input gathers in memory and goes to the file in blocks of at least 65536 bytes; an
            // empty piece marks its end.
            bytes += piece;
            if (bytes.size() >= 1 << 16) flush(bytes);
        }
        flush(bytes);
        // The child reads through the descriptor, not through this FILE, so the bytes must have
        // left the stdio buffer (flush sees to that) and the file offset must be back at zero.
        std::rewind(file_.get());
    }
    int descriptor() const { return ::fileno(file_.get()); }

  private:
    void flush(std::string& bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size() ||
            std::fflush(file_.get()) != 0)
            throw std::system_error(errno, std::generic_category(), "tmpfile");
        bytes.clear();
    }
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

// What the program's terminal shows while its standard output goes elsewhere (what it writes
// to its standard error), written on the screen as it stands.
void writeOnScreen(dos::Process& process, std::string_view bytes) {
    std::string text;
    for (char character : bytes) {
        // A line feed alone would move down without returning to the left edge: "a\nb" becomes
        // "a\r\nb", while "a\r\n" stays as it is.
        if (character == '\n' && (text.empty() || text.back() != '\r')) text.push_back('\r');
        text.push_back(character);
    }
    process.teletype().write(text);
}
}  // namespace

int runHostProgram(dos::Process& process, const HostCommand& command) {
    pc::VideoMemory& video = process.video();
    // A program whose standard output is redirected draws nothing of its own on the screen.
    bool outputAside = process.outputRedirected();
    // Must come before the HostTerminal is made, since that takes its size, cells and cursor from
    // the mode in force.
    if (!outputAside && video.mode() != pc::VideoMode::Text80x25)
        video.setMode(pc::VideoMode::Text80x25);
    HostTerminal terminal(video);
    // Declared before the child so that it is destroyed after it, keeping the descriptor open for
    // as long as the HostProcess exists.
    std::optional<InputFile> input;
    HostCommand streams = command;
    if (process.inputRedirected()) {
        input.emplace(process);
        streams.input = input->descriptor();
    }
    streams.captureOutput = outputAside;
    HostProcess child(streams, terminal.rows(), terminal.columns());
    auto show = [&](const std::string& output) {
        if (output.empty()) return;
        if (outputAside) {
            writeOnScreen(process, output);
            return;
        }
        terminal.write(output);
        // Answers such as cursor reports arise while the terminal reads the output, so they are
        // sent at once; a program may be waiting for one before it goes on.
        child.write(terminal.takeReplies());
        terminal.drawInto(video);
    };
    for (;;) {
        std::string output = child.readAvailable();
        show(output);
        std::string captured = child.readCaptured();
        if (!captured.empty()) process.writeOutput(captured);
        if (auto status = child.exited()) {
            // What it wrote just before it ended.
            show(child.readAvailable());
            for (captured = child.readCaptured(); !captured.empty();
                 captured = child.readCaptured())
                process.writeOutput(captured);
            return *status & 255;
        }
        while (auto key = process.keyboard().pop()) child.write(terminal.keyBytes(*key));
        try {
            process.keepAlive();
        } catch (const Interrupted&) {
            child.write(ControlC);  // the terminal turns it into the program's interrupt
        }
        // Sleeps only after a round that brought no output, so a busy program is not slowed. A
        // quiet round takes up to about 30 ms, 10 for output and 20 for input, which bounds how
        // late a key is noticed.
        if (output.empty() && captured.empty()) {
            child.waitForOutput(OutputWait);
            process.waitForInput(process.clock().milliseconds() + InputWaitMs);
        }
    }
}

}  // namespace quorvex::host
