/*
 * Walks raw x86 bytes just far enough to find an opcode behind its prefixes and to measure a
 * ModR/M operand, without decoding the operation. Offsets wrap within the 64 KiB segment.
 */
#include "machine/pc/cpu/instruction_bytes.h"

namespace quorvex::pc {

namespace {
constexpr int MostPrefixes = 14;  // an instruction is at most 15 bytes

bool isPrefix(std::uint8_t byte) {
    switch (byte) {
        case 0x26:
        case 0x2E:
        case 0x36:
        case 0x3E:
        case 0x64:
        case 0x65:
        case 0x66:
        case 0x67:
        case 0xF0:
        case 0xF2:
        case 0xF3:
            return true;
        default:
            return false;
    }
}

std::uint16_t after(std::uint16_t offset, int count) {
    return static_cast<std::uint16_t>(offset + count);
}
}  // namespace

InstructionStart instructionAt(const AddressSpace& memory, std::uint16_t segment,
                               std::uint16_t ip) {
    InstructionStart start;
    for (;;) {
        std::uint8_t byte = memory.read8(segment, after(ip, start.prefixes));
        // The limit ends the scan in memory full of prefix bytes; the fifteenth byte is then taken
        // as the opcode, whatever it is.
        if (!isPrefix(byte) || start.prefixes == MostPrefixes) {
            start.opcode = byte;
            return start;
        }
        if (byte == 0x66) start.operandSize = true;
        if (byte == 0x67) start.addressSize = true;
        ++start.prefixes;
    }
}

int modrmLength(const AddressSpace& memory, std::uint16_t segment, std::uint16_t offset,
                bool addressSize32) {
    std::uint8_t modrm = memory.read8(segment, offset);
    int mod = modrm >> 6, rm = modrm & 7;
    if (mod == 3) return 1;
    if (!addressSize32) {
        // In 16-bit addressing, mod 0 with rm 6 means a bare 16-bit displacement, not [BP].
        if (mod == 0) return rm == 6 ? 3 : 1;
        return mod == 1 ? 2 : 3;
    }
    int length = 1;
    if (rm == 4) {
        std::uint8_t sib = memory.read8(segment, after(offset, 1));
        ++length;
        // With mod 0, a SIB base of 5 stands for a 32-bit displacement without a base: 6 bytes in
        // all.
        if (mod == 0 && (sib & 7) == 5) return length + 4;
    }
    if (mod == 0) return rm == 5 ? length + 4 : length;
    // 44 24 08 has mod 1 and rm 4: ModR/M, SIB and one displacement byte give 3.
    return length + (mod == 1 ? 1 : 4);
}

}  // namespace quorvex::pc
