/*
 * Hands out an open DOS file one character at a time from a buffer refilled when used up.
 */
#include "machine/interpreter/file_input.h"

#include "machine/dos/process.h"
#include "machine/failure.h"

namespace quorvex::interpreter {

namespace {
constexpr std::size_t ChunkBytes = 4096;
}

FileInput::~FileInput() {
    if (handle_ < 0) return;
    try {
        process_.dos().close(handle_);
    } catch (const Failure&) {
        // Nothing was written: closing cannot lose anything.
    }
}

std::optional<char> FileInput::read() {
    if (taken_ == buffer_.size()) {
        if (handle_ < 0) return std::nullopt;
        buffer_ = process_.dos().read(handle_, ChunkBytes);
        taken_ = 0;
        // An empty read is the end; -1 keeps later calls there and stops the destructor from
        // closing the handle again.
        if (buffer_.empty()) {
            process_.dos().close(handle_);
            handle_ = -1;
            return std::nullopt;
        }
    }
    return buffer_[taken_++];
}

}  // namespace quorvex::interpreter
