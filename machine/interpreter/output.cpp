/*
 * Carries a command's text either straight to the process's standard output or through a buffer
 * into a DOS file. The line ends of line() pass through the same virtual write(). File text
 * gathers until a flush, and finish() writes the rest and closes the handle.
 */
#include "machine/interpreter/output.h"

#include <algorithm>

#include "machine/dos/process.h"
#include "machine/failure.h"

namespace quorvex::interpreter {

namespace {
constexpr std::size_t FileChunkBytes = 64 * 1024;
}  // namespace

void Output::line(std::string_view text) {
    write(text);
    write("\r\n");
}

void ScreenOutput::write(std::string_view text) {
    process_.writeOutput(text);
    process_.keepAlive();
}

Destination ScreenOutput::destination() const {
    return process_.outputRedirected() ? Destination::File : Destination::Screen;
}

FileOutput::~FileOutput() {
    if (handle_ < 0) return;
    try {
        finish();
    } catch (const Failure&) {
        // The command already failed; the file keeps what was written.
    }
}

void FileOutput::write(std::string_view text) {
    process_.keepAlive();
    buffer_.append(text);
    if (buffer_.size() >= FileChunkBytes) flush();
}

void FileOutput::flush() {
    if (buffer_.empty()) return;
    // Emptied before the write: if that throws, finish() won't write the same text again.
    std::string pending = std::move(buffer_);
    buffer_.clear();
    process_.dos().write(handle_, pending);
}

void FileOutput::finish() {
    if (handle_ < 0) return;
    int handle = handle_;
    // Marked closed first, so the destructor's finish() returns at once after a failure here.
    handle_ = -1;
    try {
        if (!buffer_.empty()) process_.dos().write(handle, buffer_);
        buffer_.clear();
    } catch (...) {
        process_.dos().close(handle);
        throw;
    }
    process_.dos().close(handle);
}

}  // namespace quorvex::interpreter
