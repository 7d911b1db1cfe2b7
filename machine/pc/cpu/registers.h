/*
 * Stores only the full 32-bit general registers and derives the 16-bit and 8-bit names from them
 * on each call, so there is no second copy to keep in step. The setters go through three static
 * helpers that replace part of a register and leave its other bits alone; a service that sets AX
 * does not disturb the upper half of EAX. The members are public, so code can also assign a whole
 * register or the flags word directly.
 */
#pragma once
// The registers of the x86 CPU in real mode, as a DOS program and the services it calls see
// them. The BIOS and DOS services read and change these; the CPU core loads them back.
#include <cstdint>

namespace quorvex::pc {

struct Registers {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    std::uint32_t esi = 0, edi = 0, ebp = 0, esp = 0;
    std::uint16_t cs = 0, ds = 0, es = 0, ss = 0, fs = 0, gs = 0;
    std::uint16_t ip = 0;
    // setCarry and setZero change one bit each and so keep this one; code that assigns the whole
    // word has to supply it.
    std::uint32_t flags = 0x0002;  // bit 1 always set

    static constexpr std::uint32_t Carry = 0x0001;
    static constexpr std::uint32_t Zero = 0x0040;
    static constexpr std::uint32_t Interrupt = 0x0200;

    std::uint16_t ax() const { return static_cast<std::uint16_t>(eax); }
    std::uint16_t bx() const { return static_cast<std::uint16_t>(ebx); }
    std::uint16_t cx() const { return static_cast<std::uint16_t>(ecx); }
    std::uint16_t dx() const { return static_cast<std::uint16_t>(edx); }
    std::uint16_t si() const { return static_cast<std::uint16_t>(esi); }
    std::uint16_t di() const { return static_cast<std::uint16_t>(edi); }
    std::uint16_t bp() const { return static_cast<std::uint16_t>(ebp); }
    std::uint16_t sp() const { return static_cast<std::uint16_t>(esp); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(eax); }
    // The shift brings bits 8 to 15 down and the cast drops those above: with eax = 0x12345678,
    // ah() gives 0x56 and al() gives 0x78.
    std::uint8_t ah() const { return static_cast<std::uint8_t>(eax >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(ebx); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(ebx >> 8); }
    std::uint8_t cl() const { return static_cast<std::uint8_t>(ecx); }
    std::uint8_t ch() const { return static_cast<std::uint8_t>(ecx >> 8); }
    std::uint8_t dl() const { return static_cast<std::uint8_t>(edx); }
    std::uint8_t dh() const { return static_cast<std::uint8_t>(edx >> 8); }

    // The old low half is cleared before the OR, or its bits would mix with the new ones:
    // 0x12345678 with v = 0xABCD becomes 0x1234ABCD.
    static void setLow16(std::uint32_t& r, std::uint16_t v) { r = (r & 0xFFFF0000u) | v; }
    static void setLow8(std::uint32_t& r, std::uint8_t v) { r = (r & 0xFFFFFF00u) | v; }
    // Bits 0 to 7 survive as well as the upper half: 0x12345678 with v = 0xAB becomes 0x1234AB78.
    static void setHigh8(std::uint32_t& r, std::uint8_t v) {
        r = (r & 0xFFFF00FFu) | (std::uint32_t{v} << 8);
    }
    void setAx(std::uint16_t v) { setLow16(eax, v); }
    void setBx(std::uint16_t v) { setLow16(ebx, v); }
    void setCx(std::uint16_t v) { setLow16(ecx, v); }
    void setDx(std::uint16_t v) { setLow16(edx, v); }
    void setSi(std::uint16_t v) { setLow16(esi, v); }
    void setDi(std::uint16_t v) { setLow16(edi, v); }
    void setBp(std::uint16_t v) { setLow16(ebp, v); }
    void setSp(std::uint16_t v) { setLow16(esp, v); }
    void setAl(std::uint8_t v) { setLow8(eax, v); }
    void setAh(std::uint8_t v) { setHigh8(eax, v); }
    void setBl(std::uint8_t v) { setLow8(ebx, v); }
    void setBh(std::uint8_t v) { setHigh8(ebx, v); }
    void setCl(std::uint8_t v) { setLow8(ecx, v); }
    void setCh(std::uint8_t v) { setHigh8(ecx, v); }
    void setDl(std::uint8_t v) { setLow8(edx, v); }
    void setDh(std::uint8_t v) { setHigh8(edx, v); }

    bool carry() const { return (flags & Carry) != 0; }
    void setCarry(bool on) { flags = on ? (flags | Carry) : (flags & ~Carry); }
    bool zero() const { return (flags & Zero) != 0; }
    void setZero(bool on) { flags = on ? (flags | Zero) : (flags & ~Zero); }
};

}  // namespace quorvex::pc
