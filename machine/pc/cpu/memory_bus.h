#pragma once
// What the CPU reads and writes: the 1 MiB address space, wrapping at 1 MiB, with the colour
// text window at B800:0000 and the monochrome one at B000:0000 mapped onto the video memory's
// cells (the character at even addresses, its attribute at odd ones), so a write shows at once
// and a read gives what the teletype wrote; in the graphics mode, A000:0000 onto its pixels;
// and the I/O ports.
#include <cstdint>

#include "machine/pc/chipset/chipset.h"
#include "machine/pc/cpu/address_space.h"
#include "machine/pc/vga/vga_ports.h"
#include "machine/pc/video.h"

namespace quorvex::pc {

class MemoryBus {
  public:
    static constexpr std::uint32_t GraphicsWindow = 0xA0000;
    static constexpr std::uint32_t MonoWindow = 0xB0000;
    static constexpr std::uint32_t ColourWindow = 0xB8000;
    static constexpr std::uint32_t WindowBytes = 0x8000;

    MemoryBus(AddressSpace& memory, VideoMemory& video)
        : memory_(memory), video_(video), vga_(video) {
        vga_.retrace().onSleep([this](std::chrono::microseconds wait) { idleWait(wait.count()); });
    }

    std::uint8_t read8(std::uint32_t address);
    void write8(std::uint32_t address, std::uint8_t value);
    // A value of `bytes` (1, 2 or 4) bytes, little-endian, each address wrapping.
    std::uint32_t read(std::uint32_t address, int bytes);
    void write(std::uint32_t address, std::uint32_t value, int bytes);

    std::uint32_t readPort(std::uint16_t port, int bytes);
    void writePort(std::uint16_t port, std::uint32_t value, int bytes);

    // Called as the tick count at 0040:006C is read, so it is current whenever looked at.
    void onTicksRead(void (*refresh)(void*), void* context) {
        ticksRefresh_ = refresh;
        ticksContext_ = context;
    }

    // How a program that only waits at a port or the tick count sleeps `microseconds`: the
    // machine's wait, which takes input meanwhile (by default the thread sleeps).
    void onIdleWait(void (*wait)(void*, std::int64_t), void* context) {
        idleWait_ = wait;
        idleContext_ = context;
    }
    void idleWait(std::int64_t microseconds);

    // Which window shows the screen: B000 in the monochrome mode, else B800. The other is
    // plain memory.
    void setMonochrome(bool on) { windowStart_ = on ? MonoWindow : ColourWindow; }
    // Off: the windows are plain memory too (a bare CPU with no screen).
    void mapVideo(bool on) { videoMapped_ = on; }

    // The board's devices behind their ports and the CPU's interrupts (none: a bare CPU).
    void attachChipset(Chipset* chipset) { chipset_ = chipset; }
    Chipset* chipset() { return chipset_; }

    AddressSpace& memory() { return memory_; }
    VideoMemory& video() { return video_; }
    const vga::VgaPorts& vga() const { return vga_; }

  private:
    // The pixel of the graphics window byte at `address`, in the graphics mode.
    bool pixelOf(std::uint32_t address, std::uint32_t& offset) const;
    // The cell of the window byte at `address`, or false when the byte is past the screen
    // (another page), which the address space keeps.
    bool cellOf(std::uint32_t address, int& row, int& column, bool& attribute) const;

    AddressSpace& memory_;
    VideoMemory& video_;
    std::uint32_t windowStart_ = ColourWindow;
    bool videoMapped_ = true;
    vga::VgaPorts vga_;
    Chipset* chipset_ = nullptr;
    void (*idleWait_)(void*, std::int64_t) = nullptr;
    void* idleContext_ = nullptr;
    void (*ticksRefresh_)(void*) = nullptr;
    void* ticksContext_ = nullptr;
};

}  // namespace quorvex::pc
