// Files by handle: reading byte by byte, and writing for the interpreter's redirection.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/dos/directory_cache.h"
#include "machine/dos/dos.h"
#include "machine/dos/drive.h"
#include "machine/dos/host_errors.h"
#include "machine/dos/host_location.h"
#include "machine/dos/new_name.h"
#include "machine/dos/open_file.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// DOS keeps handles 0 to 4 for its standard devices.
constexpr int FirstHandle = 5;

int hostFlags(Dos::OpenMode mode) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
        case Dos::OpenMode::Read:
            return flags | O_RDONLY;
        case Dos::OpenMode::Write:
            return flags | O_WRONLY | O_TRUNC;
        case Dos::OpenMode::Append:
            return flags | O_WRONLY | O_APPEND;
    }
    return flags;
}

// Opens a host file that must stay a regular file; a FIFO or device swapped in at the last
// moment is refused rather than read, and never blocks (O_NONBLOCK).
int openRegularFile(const std::filesystem::path& path, int flags) {
    int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor < 0) throwHostFailure(errno, Service::Open);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw Failure(PathFileAccessError);
    }
    ::fcntl(descriptor, F_SETFL, flags & O_APPEND);  // blocking again from here on
    return descriptor;
}

}  // namespace

int Dos::open(std::string_view path, OpenMode mode) {
    std::string_view lastName = path.substr(path.find_last_of("\\/:") + 1);
    if (hasWildcards(lastName)) throw Failure(BadFileName);
    ParsedPath parsed = parse(path);
    const Drive& owner = drive(parsed.drive);
    auto file = std::make_unique<OpenFile>();
    file->mode = mode;
    if (const SystemDrive* system = asSystemDrive(owner)) {
        if (parsed.components.size() > 1) throw Failure(PathNotFound);
        // The root is a directory, and nothing on the drive may be written.
        if (parsed.components.empty() || mode != OpenMode::Read) throw Failure(PathFileAccessError);
        const DirectoryEntry* entry = system->find(parsed.components.front());
        if (!entry) throw Failure(FileNotFound);
        file->buffer = SystemDrive::content(entry->name);
    } else {
        const std::filesystem::path& root = asHostDrive(owner)->root();
        if (parsed.components.empty()) throw Failure(PathFileAccessError);  // the root
        std::string name = parsed.components.back();
        parsed.components.pop_back();
        HostLocation directory = locateDirectory(*cache_, root, parsed.components);
        std::optional<HostLocation> existing = locateIn(*cache_, directory, name);
        if (existing) {
            // Checked before opening: a FIFO is never opened, a device never touched.
            if (!S_ISREG(existing->status.st_mode)) throw Failure(PathFileAccessError);
            if (mode != OpenMode::Read && isReadOnly(existing->status))
                throw Failure(PathFileAccessError);
            file->descriptor = openRegularFile(existing->hostPath, hostFlags(mode));
        } else if (mode == OpenMode::Read) {
            throw Failure(FileNotFound);
        } else {
            if (!isValidNewName(name)) throw Failure(BadFileName);
            file->descriptor =
                openRegularFile(directory.hostPath / name, hostFlags(mode) | O_CREAT | O_EXCL);
        }
    }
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
    OpenFile& file = *openFile(handle);
    if (file.mode != OpenMode::Read) throw Failure(PathFileAccessError);
    if (!file.fill()) return -1;
    return static_cast<unsigned char>(file.buffer[file.position++]);
}

bool Dos::endOfFile(int handle) {
    OpenFile& file = *openFile(handle);
    if (file.mode != OpenMode::Read) return true;
    return !file.fill();
}

std::string Dos::read(int handle, std::size_t count) {
    OpenFile& file = *openFile(handle);
    if (file.mode != OpenMode::Read) throw Failure(PathFileAccessError);
    std::string bytes;
    while (bytes.size() < count && file.fill()) {
        std::size_t taken = std::min(count - bytes.size(), file.buffer.size() - file.position);
        bytes.append(file.buffer, file.position, taken);
        file.position += taken;
    }
    return bytes;
}

void Dos::write(int handle, std::string_view bytes) {
    OpenFile& file = *openFile(handle);
    if (file.mode == OpenMode::Read) throw Failure(PathFileAccessError);
    while (!bytes.empty()) {
        ssize_t written = ::write(file.descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwHostFailure(errno, Service::Write);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void Dos::close(int handle) {
    std::size_t slot = static_cast<std::size_t>(handle - FirstHandle);
    if (handle >= FirstHandle && slot < files_.size()) files_[slot].reset();
}

void Dos::closeAll() {
    files_.clear();
}

Dos::OpenFile* Dos::openFile(int handle) {
    std::size_t slot = static_cast<std::size_t>(handle - FirstHandle);
    if (handle < FirstHandle || slot >= files_.size() || !files_[slot])
        throw Failure(IllegalFunctionCall);
    return files_[slot].get();
}

}  // namespace quorvex::dos
