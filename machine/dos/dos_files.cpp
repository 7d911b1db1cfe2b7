// Files by handle, as DOS programs hold them: reading byte by byte or in pieces, and writing
// for the interpreter's redirection.
#include "machine/dos/dos.h"
#include "machine/dos/open_file.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// DOS keeps handles 0 to 4 for its standard devices.
constexpr int FirstHandle = 5;

// Append is left out, so a handle opened to append refuses reads, as Write and CreateNew do;
// Update is the one mode that passes both this test and writes().
bool reads(OpenMode mode) {
    return mode == OpenMode::Read || mode == OpenMode::Update;
}

bool writes(OpenMode mode) {
    return mode != OpenMode::Read;
}

}  // namespace

// The lowest free slot is reused: with 5, 6 and 7 open and 6 closed, the next open returns 6.
// openFile runs before the table is touched, so a failed open takes no handle.
int Dos::open(std::string_view path, OpenMode mode) {
    auto file = std::make_unique<OpenFile>();
    file->file = openFile(path, mode);
    file->mode = mode;
    for (std::size_t slot = 0; slot < files_.size(); ++slot) {
        if (!files_[slot]) {
            files_[slot] = std::move(file);
            return static_cast<int>(slot) + FirstHandle;
        }
    }
    files_.push_back(std::move(file));
    return static_cast<int>(files_.size()) - 1 + FirstHandle;
}

int Dos::readByte(int handle) {
    OpenFile& file = *handleFile(handle);
    if (!reads(file.mode)) throw Failure(PathFileAccessError);
    if (!file.fill()) return -1;
    // Through unsigned char, so that a byte 0xFF comes back as 255 and not as the -1 that marks
    // the end.
    return static_cast<unsigned char>(file.buffer[file.position++]);
}

// May read ahead to find out; the bytes stay in the buffer for the next read. A handle that cannot
// read is at its end rather than an error.
bool Dos::endOfFile(int handle) {
    OpenFile& file = *handleFile(handle);
    if (!reads(file.mode)) return true;
    return !file.fill();
}

std::string Dos::read(int handle, std::size_t count) {
    OpenFile& file = *handleFile(handle);
    if (!reads(file.mode)) throw Failure(PathFileAccessError);
    std::string bytes;
    // With 4 bytes left in the buffer and 10 wanted, the first pass takes 4 and the next at most
    // 6. The result is shorter than count only at the end of the file.
    while (bytes.size() < count && file.fill()) {
        std::size_t taken = std::min(count - bytes.size(), file.buffer.size() - file.position);
        bytes.append(file.buffer, file.position, taken);
        file.position += taken;
    }
    return bytes;
}

void Dos::write(int handle, std::string_view bytes) {
    OpenFile& file = *handleFile(handle);
    if (!writes(file.mode)) throw Failure(PathFileAccessError);
    if (file.position < file.buffer.size()) {
        // Bytes read ahead but not taken: the write goes where the reader stands.
        file.file.seek(-static_cast<std::int64_t>(file.buffer.size() - file.position),
                       SeekOrigin::Current);
    }
    // The buffer no longer matches the file after a write; dropping it and the end mark makes the
    // next read ask the file again.
    file.buffer.clear();
    file.position = 0;
    file.atEnd = false;
    file.file.write(bytes);
}

// A handle that is not open is ignored here, where the other calls throw.
void Dos::close(int handle) {
    std::size_t slot = static_cast<std::size_t>(handle - FirstHandle);
    if (handle < FirstHandle || slot >= files_.size() || !files_[slot]) return;
    // The slot is emptied first, so the handle is free even when closing throws.
    std::unique_ptr<OpenFile> closing = std::move(files_[slot]);
    closing->file.close();
}

void Dos::closeAll() {
    files_.clear();
}

// The table keeps ownership: the pointer holds until close or closeAll, and opening more files
// does not move it.
Dos::OpenFile* Dos::handleFile(int handle) {
    std::size_t slot = static_cast<std::size_t>(handle - FirstHandle);
    if (handle < FirstHandle || slot >= files_.size() || !files_[slot])
        throw Failure(IllegalFunctionCall);
    return files_[slot].get();
}

}  // namespace quorvex::dos
