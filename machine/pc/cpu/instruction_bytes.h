#pragma once
// Reading an instruction's bytes where the CPU core must act before the library does: its
// prefixes, its opcode, and the length of a ModR/M operand.
#include <cstdint>

#include "machine/pc/cpu/address_space.h"

namespace quorvex::pc {

struct InstructionStart {
    int prefixes = 0;          // bytes of prefixes before the opcode
    bool operandSize = false;  // 66h seen
    bool addressSize = false;  // 67h seen
    std::uint8_t opcode = 0;
};

// The prefixes and the opcode of the instruction at segment:ip.
InstructionStart instructionAt(const AddressSpace& memory, std::uint16_t segment, std::uint16_t ip);

// The bytes of the ModR/M byte at segment:offset and what follows it (SIB, displacement).
int modrmLength(const AddressSpace& memory, std::uint16_t segment, std::uint16_t offset,
                bool addressSize32);

// D8h-DFh: the coprocessor's instructions.
inline bool isEscape(std::uint8_t opcode) {
    return opcode >= 0xD8 && opcode <= 0xDF;
}

}  // namespace quorvex::pc
