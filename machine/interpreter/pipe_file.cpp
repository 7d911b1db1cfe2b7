#include "machine/interpreter/pipe_file.h"

#include "machine/dos/process.h"

namespace quorvex::interpreter {

PipeFile::PipeFile(dos::Process& process) : process_(process), file_(std::tmpfile()) {
    if (!file_) throw PipeFileError{};
}

void PipeFile::write(std::string_view text) {
    process_.keepAlive();
    if (reading_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) throw PipeFileError{};
}

std::optional<char> PipeFile::read() {
    if (!reading_) {
        reading_ = true;
        if (std::fflush(file_.get()) != 0) throw PipeFileError{};
        std::rewind(file_.get());
    }
    int character = std::fgetc(file_.get());
    if (character == EOF) return std::nullopt;
    return static_cast<char>(character);
}

}  // namespace quorvex::interpreter
