/*
 * Sends a program's output and input to the redirection in force, else to the screen and keys. The
 * two guard classes save the process's state when built and put it back when destroyed, so nested
 * ones must end in reverse order.
 */
#include "machine/dos/process.h"

#include "machine/ascii.h"

namespace quorvex::dos {

void Process::writeOutput(std::string_view text) {
    if (outputSink_) {
        outputSink_->write(text);
    } else {
        teletype().write(text);
    }
}

std::string Process::readInput() {
    if (!inputSource_) return waitKey();
    // Redirected input waits for no key, so this is where Ctrl+C can still throw.
    keepAlive();
    std::optional<char> character = inputSource_->read();
    return character ? std::string(1, *character) : std::string();
}

Process::Redirection::Redirection(Process& process, OutputSink* output, InputSource* input)
    : process_(process), savedOutput_(process.outputSink_), savedInput_(process.inputSource_) {
    if (output) process.outputSink_ = output;
    if (input) process.inputSource_ = input;
}

Process::Redirection::~Redirection() {
    process_.outputSink_ = savedOutput_;
    process_.inputSource_ = savedInput_;
}

Process::Series::Series(Process& process)
    : process_(process), savedOpen_(process.seriesOpen_), savedReplaceAll_(process.replaceAll_) {
    process.seriesOpen_ = true;
    // A nested series starts unanswered; the outer answer returns when it ends.
    process.replaceAll_ = false;
}

Process::Series::~Series() {
    process_.seriesOpen_ = savedOpen_;
    process_.replaceAll_ = savedReplaceAll_;
}

const Program* findProgram(const ProgramTable& table, std::string_view fileName) {
    for (const Program& program : table)
        if (equalsIgnoringCase(program.fileName, fileName)) return &program;
    return nullptr;
}

}  // namespace quorvex::dos
