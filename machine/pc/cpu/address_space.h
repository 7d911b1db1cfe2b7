#pragma once
// The real-mode address space a DOS program runs in: 1 MiB of bytes, addressed by segment and
// offset, wrapping at 1 MiB as a PC with the A20 line off does. The CPU core, the BIOS and DOS
// all read and write the program's memory through this.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quorvex::pc {

class AddressSpace {
  public:
    static constexpr std::uint32_t Size = 0x100000;

    AddressSpace() : bytes_(Size, 0) {}

    static std::uint32_t linear(std::uint16_t segment, std::uint32_t offset) {
        return ((std::uint32_t{segment} << 4) + offset) & (Size - 1);
    }

    std::uint8_t read8(std::uint32_t address) const { return bytes_[address & (Size - 1)]; }
    void write8(std::uint32_t address, std::uint8_t value) { bytes_[address & (Size - 1)] = value; }
    std::uint16_t read16(std::uint32_t address) const {
        return static_cast<std::uint16_t>(read8(address) | (read8(address + 1) << 8));
    }
    void write16(std::uint32_t address, std::uint16_t value) {
        write8(address, static_cast<std::uint8_t>(value));
        write8(address + 1, static_cast<std::uint8_t>(value >> 8));
    }
    std::uint32_t read32(std::uint32_t address) const {
        return read16(address) | (std::uint32_t{read16(address + 2)} << 16);
    }
    void write32(std::uint32_t address, std::uint32_t value) {
        write16(address, static_cast<std::uint16_t>(value));
        write16(address + 2, static_cast<std::uint16_t>(value >> 16));
    }

    std::uint8_t read8(std::uint16_t segment, std::uint32_t offset) const {
        return read8(linear(segment, offset));
    }
    void write8(std::uint16_t segment, std::uint32_t offset, std::uint8_t value) {
        write8(linear(segment, offset), value);
    }
    std::uint16_t read16(std::uint16_t segment, std::uint32_t offset) const {
        return read16(linear(segment, offset));
    }
    void write16(std::uint16_t segment, std::uint32_t offset, std::uint16_t value) {
        write16(linear(segment, offset), value);
    }

    // `count` bytes from segment:offset, each address wrapping as above.
    std::string readBytes(std::uint16_t segment, std::uint32_t offset, std::size_t count) const {
        std::string out(count, '\0');
        for (std::size_t i = 0; i < count; ++i)
            out[i] =
                static_cast<char>(read8(linear(segment, static_cast<std::uint32_t>(offset + i))));
        return out;
    }
    void writeBytes(std::uint16_t segment, std::uint32_t offset, std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            write8(linear(segment, static_cast<std::uint32_t>(offset + i)),
                   static_cast<std::uint8_t>(bytes[i]));
    }
    // The text at segment:offset up to (not with) the first `terminator`, at most `limit` bytes.
    std::string readString(std::uint16_t segment, std::uint32_t offset, char terminator = '\0',
                           std::size_t limit = 0x10000) const {
        std::string out;
        for (std::size_t i = 0; i < limit; ++i) {
            char c =
                static_cast<char>(read8(linear(segment, static_cast<std::uint32_t>(offset + i))));
            if (c == terminator) break;
            out += c;
        }
        return out;
    }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace quorvex::pc
