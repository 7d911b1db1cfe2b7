/*
 * Routes each access by address: to pixels, text cells, the tick count hook or plain memory, and
 * for ports to the VGA or the chipset. Wide accesses are split into bytes, lowest first, so one
 * may straddle two regions. Bytes mapped onto the video memory never reach the address space,
 * while those outside the visible screen fall through to it.
 */
#include "machine/pc/cpu/memory_bus.h"

#include <chrono>
#include <thread>

namespace quorvex::pc {

namespace {
constexpr std::uint32_t Mask = AddressSpace::Size - 1;
constexpr std::uint32_t VideoStart = MemoryBus::GraphicsWindow;
constexpr std::uint32_t PixelBytes = VideoMemory::GraphicsWidth * VideoMemory::GraphicsHeight;
constexpr std::uint32_t VideoEnd = MemoryBus::ColourWindow + MemoryBus::WindowBytes;
constexpr std::uint32_t TickCount = 0x46C;
}  // namespace

void MemoryBus::idleWait(std::int64_t microseconds) {
    if (idleWait_ != nullptr)
        idleWait_(idleContext_, microseconds);
    else
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

bool MemoryBus::pixelOf(std::uint32_t address, std::uint32_t& offset) const {
    if (!videoMapped_ || !video_.graphics() || address < GraphicsWindow) return false;
    // The offset is written even when the result is false, so callers may use it only after true.
    offset = address - GraphicsWindow;
    return offset < PixelBytes;
}

// Rows and columns count from 1. In 80 columns B80A2h is offset 162, cell 81, so row 2, column 2,
// and being even it is the character.
bool MemoryBus::cellOf(std::uint32_t address, int& row, int& column, bool& attribute) const {
    if (!videoMapped_ || address < windowStart_ || address >= windowStart_ + WindowBytes)
        return false;
    std::uint32_t offset = address - windowStart_;
    std::uint32_t cell = offset / 2;
    auto columns = static_cast<std::uint32_t>(video_.columns());
    if (cell >= columns * static_cast<std::uint32_t>(video_.rows())) return false;
    row = static_cast<int>(cell / columns) + 1;
    column = static_cast<int>(cell % columns) + 1;
    attribute = (offset & 1) != 0;
    return true;
}

std::uint8_t MemoryBus::read8(std::uint32_t address) {
    address &= Mask;
    if (address >= VideoStart && address < VideoEnd) {
        int row = 0, column = 0;
        bool attribute = false;
        std::uint32_t pixel = 0;
        if (pixelOf(address, pixel)) return video_.pixel(pixel);
        if (cellOf(address, row, column, attribute)) {
            Cell cell = video_.cell(row, column);
            return attribute ? cell.colour : cell.character;
        }
    } else if (address >= TickCount && address < TickCount + 4 && ticksRefresh_) {
        // The hook runs before the memory read below, so a count it stores there is the one
        // returned.
        ticksRefresh_(ticksContext_);
    }
    return memory_.read8(address);
}

void MemoryBus::write8(std::uint32_t address, std::uint8_t value) {
    address &= Mask;
    if (address >= VideoStart && address < VideoEnd) {
        int row = 0, column = 0;
        bool attribute = false;
        std::uint32_t pixel = 0;
        if (pixelOf(address, pixel)) {
            video_.setPixel(pixel, value);
            return;
        }
        if (cellOf(address, row, column, attribute)) {
            // The whole cell is fetched and put back, so writing a character keeps its colour and
            // the other way round.
            Cell cell = video_.cell(row, column);
            (attribute ? cell.colour : cell.character) = value;
            video_.setCell(row, column, cell);
            return;
        }
    }
    memory_.write8(address, value);
}

std::uint32_t MemoryBus::read(std::uint32_t address, int bytes) {
    address &= Mask;
    // The short way reads memory directly and must miss everything read8() treats specially. It
    // allows for the widest access: four bytes from 469h already touch the tick count at 46Ch, so
    // the excluded range starts there. Below the video area no byte can wrap.
    if (address + 4 <= VideoStart && (address < TickCount - 3 || address >= TickCount + 4)) {
        const std::uint8_t* p = memory_.data() + address;
        std::uint32_t value = p[0];
        for (int i = 1; i < bytes; ++i) value |= std::uint32_t{p[i]} << (8 * i);
        return value;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t{read8(address + static_cast<std::uint32_t>(i))} << (8 * i);
    return value;
}

void MemoryBus::write(std::uint32_t address, std::uint32_t value, int bytes) {
    address &= Mask;
    // No exception for the tick count here, as only reading it calls the hook.
    if (address + 4 <= VideoStart) {
        std::uint8_t* p = memory_.data() + address;
        for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
        return;
    }
    for (int i = 0; i < bytes; ++i)
        write8(address + static_cast<std::uint32_t>(i),
               static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t MemoryBus::readPort(std::uint16_t port, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Each byte of a wide access has its own port, wrapping after FFFFh. The VGA is asked
        // first, then the chipset if one is attached; a port neither owns reads as FFh, so a word
        // there gives FFFFh.
        auto at = static_cast<std::uint16_t>(port + i);
        std::uint32_t byte = vga::VgaPorts::owns(at)                    ? vga_.read(at)
                             : chipset_ != nullptr && Chipset::owns(at) ? chipset_->read(at)
                                                                        : 0xFFu;
        value |= byte << (8 * i);
    }
    return value;
}

// The low byte goes out first, so a word written to an index port sets the index before the data
// byte reaches the port above. Bytes for ports nobody owns are dropped.
void MemoryBus::writePort(std::uint16_t port, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        auto at = static_cast<std::uint16_t>(port + i);
        auto byte = static_cast<std::uint8_t>(value >> (8 * i));
        if (vga::VgaPorts::owns(at))
            vga_.write(at, byte);
        else if (chipset_ != nullptr && Chipset::owns(at))
            chipset_->write(at, byte);
    }
}

}  // namespace quorvex::pc
