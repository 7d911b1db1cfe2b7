#pragma once
// The VGA's I/O ports a program drives: the palette (3C7h-3C9h) and the input status register
// (3DAh, and 3BAh in the monochrome mode).
#include <cstdint>

#include "machine/pc/vga/retrace.h"

namespace quorvex::pc {
class VideoMemory;
}

namespace quorvex::pc::vga {

class VgaPorts {
  public:
    explicit VgaPorts(VideoMemory& video) : video_(video) {}

    static bool owns(std::uint16_t port) { return port >= 0x3B0 && port <= 0x3DF; }
    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    const Retrace& retrace() const { return retrace_; }
    Retrace& retrace() { return retrace_; }

  private:
    VideoMemory& video_;
    Retrace retrace_;
};

}  // namespace quorvex::pc::vga
