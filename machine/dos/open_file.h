#pragma once
// One open file of the handle table: the file and the bytes read ahead of the reader.
#include <string>

#include "machine/dos/dos.h"
#include "machine/dos/file.h"

namespace quorvex::dos {

inline constexpr std::size_t ReadChunk = 64 * 1024;

struct Dos::OpenFile {
    File file;
    OpenMode mode = OpenMode::Read;  // what the handle was opened for
    std::string buffer;              // bytes read ahead
    std::size_t position = 0;        // the next byte of `buffer` to give
    bool atEnd = false;              // the file has no more bytes beyond `buffer`

    // Makes sure a byte is waiting unless the file has ended; false at the end.
    bool fill() {
        if (position < buffer.size()) return true;
        if (atEnd) return false;
        buffer.resize(ReadChunk);
        position = 0;
        try {
            buffer.resize(file.read(buffer.data(), buffer.size()));
        } catch (...) {
            buffer.clear();
            throw;
        }
        if (buffer.empty()) atEnd = true;
        return !buffer.empty();
    }
};

}  // namespace quorvex::dos
