#pragma once
// One open file of the handle table.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine/dos/dos.h"
#include "machine/dos/host_errors.h"

namespace quorvex::dos {

inline constexpr std::size_t ReadChunk = 64 * 1024;

struct Dos::OpenFile {
    int descriptor = -1;             // the host file; -1 for a file of the system drive
    OpenMode mode = OpenMode::Read;  // what the handle was opened for
    std::string buffer;              // bytes read ahead, or the whole system-drive file
    std::size_t position = 0;        // the next byte of `buffer` to give
    bool hostAtEnd = false;          // the host file has no more bytes beyond `buffer`

    ~OpenFile() {
        if (descriptor >= 0) ::close(descriptor);
    }

    // Makes sure a byte is waiting unless the file has ended; false at the end.
    bool fill() {
        if (position < buffer.size()) return true;
        if (descriptor < 0 || hostAtEnd) return false;
        buffer.resize(ReadChunk);
        position = 0;
        ssize_t got = -1;
        do {
            got = ::read(descriptor, buffer.data(), buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            int error = errno;
            buffer.clear();
            throwHostFailure(error, Service::Read);
        }
        buffer.resize(static_cast<std::size_t>(got));
        if (got == 0) hostAtEnd = true;
        return got > 0;
    }
};

}  // namespace quorvex::dos
