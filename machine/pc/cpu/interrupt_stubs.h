#pragma once
// Where the machine's own interrupt handlers live: one entry stub for each vector in the BIOS
// segment. Reaching a stub (through INT, or a program chaining to a vector it saved) calls the
// C++ service of that vector and returns as IRET does, with the FLAGS the service leaves.
#include <cstdint>
#include <optional>

#include "machine/pc/cpu/address_space.h"

namespace quorvex::pc {

inline constexpr std::uint16_t StubSegment = 0xF000;
inline constexpr std::uint16_t FirstStub = 0x1000;
inline constexpr std::uint16_t StubBytes = 4;

inline constexpr std::uint16_t stubOffset(std::uint8_t vector) {
    return static_cast<std::uint16_t>(FirstStub + vector * StubBytes);
}

// The vector whose stub starts at segment:offset, if one does.
inline std::optional<std::uint8_t> stubAt(std::uint16_t segment, std::uint16_t offset) {
    if (segment != StubSegment || offset < FirstStub) return std::nullopt;
    unsigned relative = offset - FirstStub;
    if (relative % StubBytes != 0 || relative / StubBytes > 0xFF) return std::nullopt;
    return static_cast<std::uint8_t>(relative / StubBytes);
}

// The real-mode interrupt vector table at 0000:0000.
inline void setVector(AddressSpace& memory, std::uint8_t vector, std::uint16_t segment,
                      std::uint16_t offset) {
    memory.write16(std::uint32_t{vector} * 4, offset);
    memory.write16(std::uint32_t{vector} * 4 + 2, segment);
}

// Writes every stub (RETF 2, for a disassembler's sake: the CPU core serves the stub before
// it runs) and points all 256 vectors at them.
inline void installStubs(AddressSpace& memory) {
    for (unsigned vector = 0; vector < 256; ++vector) {
        std::uint16_t offset = stubOffset(static_cast<std::uint8_t>(vector));
        memory.writeBytes(StubSegment, offset, std::string_view("\xCA\x02\x00\x90", 4));
        setVector(memory, static_cast<std::uint8_t>(vector), StubSegment, offset);
    }
}

}  // namespace quorvex::pc
