#pragma once
// What LIST and EDIT ask of files, through the DOS file services: reading at any offset, and
// writing a whole file anew without ever leaving it half written. Failures are
// quorvex::Failure with the DOS failure number.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "machine/dos/dos.h"
#include "machine/dos/file.h"
#include "machine/programs/files/byte_source.h"

namespace quorvex::programs {

class FileReader final : public ByteSource {
  public:
    FileReader(dos::Dos& dos, std::string_view path);

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override;

  private:
    dos::File file_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;  // where the file's next read starts
};

// The whole file, in a string with room reserved for `spare` bytes more; the caller has
// checked its size.
std::string readWholeFile(dos::Dos& dos, std::string_view path, std::size_t spare = 0);
// The file's new content, old file or new one (see dos::Dos::replaceFile).
void writeWholeFile(dos::Dos& dos, std::string_view path, std::string_view bytes);

}  // namespace quorvex::programs
