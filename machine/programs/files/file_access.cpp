/*
 * Reads through an open DOS file, seeking only when a read does not follow on from the last one,
 * and hands whole-file writes to dos::Dos::replaceFile.
 */
#include "machine/programs/files/file_access.h"

#include "machine/failure.h"

namespace quorvex::programs {

FileReader::FileReader(dos::Dos& dos, std::string_view path)
    : file_(dos.openFile(path, dos::OpenMode::Read)), size_(file_.size()) {}

std::size_t FileReader::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    if (offset != position_) position_ = file_.seek(static_cast<std::int64_t>(offset));
    std::size_t got = file_.read(buffer, count);
    position_ += got;
    return got;
}

std::string readWholeFile(dos::Dos& dos, std::string_view path, std::size_t spare) {
    FileReader reader(dos, path);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(reader.size()) + spare);
    bytes.resize(static_cast<std::size_t>(reader.size()));
    // The file may have shrunk since it was opened: with a size of 100 and 80 bytes read, the
    // string is cut to 80.
    bytes.resize(reader.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

void writeWholeFile(dos::Dos& dos, std::string_view path, std::string_view bytes) {
    dos.replaceFile(path, bytes);
}

}  // namespace quorvex::programs
