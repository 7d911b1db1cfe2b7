#include "machine/programs/files/file_access.h"

#include <algorithm>

#include "machine/failure.h"

namespace quorvex::programs {

FileReader::FileReader(dos::Dos& dos, std::string_view path) : dos_(dos), path_(path) {
    handle_ = dos_.open(path_, dos::Dos::OpenMode::Read);
    auto entry = dos_.stat(path_);
    size_ = entry ? entry->size : 0;
}

FileReader::~FileReader() {
    if (handle_ >= 0) dos_.close(handle_);
}

std::size_t FileReader::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    if (offset < position_) {
        dos_.close(handle_);
        handle_ = -1;
        handle_ = dos_.open(path_, dos::Dos::OpenMode::Read);
        position_ = 0;
    }
    while (position_ < offset) {
        std::size_t skipped = dos_.read(handle_, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                     offset - position_, 1 << 20)))
                                  .size();
        if (skipped == 0) return 0;
        position_ += skipped;
    }
    std::string bytes = dos_.read(handle_, count);
    std::copy(bytes.begin(), bytes.end(), buffer);
    position_ += bytes.size();
    return bytes.size();
}

std::string readWholeFile(dos::Dos& dos, std::string_view path) {
    FileReader reader(dos, path);
    std::string bytes(static_cast<std::size_t>(reader.size()), '\0');
    bytes.resize(reader.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

void writeWholeFile(dos::Dos& dos, std::string_view path, std::string_view bytes) {
    dos.replaceFile(path, bytes);
}

}  // namespace quorvex::programs
