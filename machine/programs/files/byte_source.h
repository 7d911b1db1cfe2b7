#pragma once
// Bytes of a file read at any offset, so a program can look into a file of any size without
// holding it.
#include <cstddef>
#include <cstdint>

namespace quorvex::programs {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The size when the file was opened; bytes past it are never asked for.
    virtual std::uint64_t size() const = 0;
    // Up to `count` bytes from `offset`; fewer only where the file ends (it may have shrunk).
    virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) = 0;
};

}  // namespace quorvex::programs
