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

FileOutput::FileOutput(dos::Process& process, std::unique_ptr<dos::PendingFile> content)
    : process_(process), content_(std::move(content)) {}

FileOutput::FileOutput(dos::Process& process, dos::File appended)
    : process_(process), appended_(std::move(appended)) {
    appendedFrom_ = appended_.size();
}

FileOutput::~FileOutput() {
    if (finished_ || failed()) return;
    try {
        finish();
    } catch (const Failure&) {
        // The command already failed: that failure is the one told.
    }
}

void FileOutput::write(std::string_view text) {
    rethrowFailure();
    process_.keepAlive();
    buffer_.append(text);
    if (buffer_.size() >= FileChunkBytes) flush();
}

void FileOutput::rethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
}

void FileOutput::flush() {
    if (buffer_.empty()) return;
    std::string pending = std::move(buffer_);
    buffer_.clear();
    try {
        (content_ ? content_->file() : appended_).write(pending);
    } catch (const Failure&) {
        fail();
        throw;
    }
}

void FileOutput::fail() {
    failure_ = std::current_exception();
    content_.reset();
    if (!appended_.isOpen()) return;
    try {
        appended_.truncate(appendedFrom_);
    } catch (const Failure&) {
        // The first failure is the one told; the old bytes are there either way.
    }
    appended_ = dos::File();
}

void FileOutput::finish() {
    rethrowFailure();
    if (finished_) return;
    flush();
    try {
        if (content_) {
            content_->commit();
        } else {
            appended_.close();
        }
    } catch (const Failure&) {
        fail();
        throw;
    }
    finished_ = true;
}

}  // namespace quorvex::interpreter
