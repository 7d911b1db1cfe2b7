/*
 * Shared input and error helpers for the text programs. A named file is read by redirecting
 * standard input to it, so the same TextInput loop serves both sources.
 */
#include "machine/programs/text/text_files.h"

#include "machine/dos/pattern.h"
#include "machine/failure_text.h"
#include "machine/interpreter/file_input.h"
#include "machine/interpreter/matching_files.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::programs {

std::vector<std::string> typedFiles(const dos::Dos& dos, std::string_view typed) {
    return interpreter::namedFiles(dos, typed);
}

void reportFileFailure(dos::Process& process, FailureCode code, std::string_view file) {
    // The drive number counts from 0 for A, so 2 gives C.
    char drive =
        static_cast<char>('A' + interpreter::driveNamedIn(file, process.dos().currentDrive()));
    process.teletype().write(failureMessage(code, drive) + " - " + std::string(file) + "\r\n");
}

void readFromFile(dos::Process& process, const std::string& path,
                  const std::function<void(interpreter::TextInput&)>& read) {
    interpreter::FileInput file(process, process.dos().open(path, dos::Dos::OpenMode::Read));
    // The order of these locals matters: the redirection points at `file` and must be in place
    // before `text` reads. Destruction runs in reverse, so `file` outlives both.
    dos::Process::Redirection input(process, nullptr, &file);
    interpreter::TextInput text(process);
    read(text);
}

std::vector<std::string> allLines(dos::Process& process, const std::string& path) {
    std::vector<std::string> lines;
    auto take = [&](interpreter::TextInput& input) {
        while (auto line = input.next()) lines.push_back(std::move(line->text));
    };
    if (path.empty()) {
        interpreter::TextInput input(process);
        take(input);
    } else {
        readFromFile(process, path, take);
    }
    return lines;
}

}  // namespace quorvex::programs
