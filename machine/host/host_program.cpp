#include "machine/host/host_program.h"

#include <string>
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
        if (magic.starts_with("MZ") || magic.starts_with("ZM")) return HostFileKind::DosProgram;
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

int runHostProgram(dos::Process& process, const HostCommand& command) {
    pc::VideoMemory& video = process.video();
    if (video.mode() != pc::VideoMode::Text80x25) video.setMode(pc::VideoMode::Text80x25);
    HostTerminal terminal(video);
    HostProcess child(command, terminal.rows(), terminal.columns());
    for (;;) {
        std::string output = child.readAvailable();
        if (!output.empty()) {
            terminal.write(output);
            child.write(terminal.takeReplies());
            terminal.drawInto(video);
        }
        if (auto status = child.exited()) {
            // What it wrote just before it ended.
            terminal.write(child.readAvailable());
            terminal.drawInto(video);
            return *status & 255;
        }
        while (auto key = process.keyboard().pop()) child.write(terminal.keyBytes(*key));
        try {
            process.keepAlive();
        } catch (const Interrupted&) {
            child.write(ControlC);  // the terminal turns it into the program's interrupt
        }
        if (output.empty()) {
            child.waitForOutput(OutputWait);
            process.waitForInput(process.clock().milliseconds() + InputWaitMs);
        }
    }
}

}  // namespace quorvex::host
