#pragma once
// The program segment prefix: the 256 bytes DOS puts before each program, where the program
// finds its command tail, its environment, its parent and its handles.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "machine/pc/cpu/address_space.h"

namespace quorvex::dos::kernel {

struct FarPointer {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    bool operator==(const FarPointer&) const = default;
};

FarPointer readFarPointer(const pc::AddressSpace& memory, std::uint16_t segment,
                          std::uint32_t offset);
void writeFarPointer(pc::AddressSpace& memory, std::uint16_t segment, std::uint32_t offset,
                     FarPointer pointer);
FarPointer interruptVector(const pc::AddressSpace& memory, std::uint8_t vector);
void setInterruptVector(pc::AddressSpace& memory, std::uint8_t vector, FarPointer pointer);

namespace psp {
inline constexpr std::uint32_t EndSegment = 0x02;
inline constexpr std::uint32_t FarCall = 0x05;
inline constexpr std::uint32_t TerminateVector = 0x0A;  // INT 22h as the program started
inline constexpr std::uint32_t BreakVector = 0x0E;      // INT 23h
inline constexpr std::uint32_t CriticalVector = 0x12;   // INT 24h
inline constexpr std::uint32_t Parent = 0x16;
inline constexpr std::uint32_t Handles = 0x18;
inline constexpr std::uint32_t Environment = 0x2C;
inline constexpr std::uint32_t SavedStack = 0x2E;
inline constexpr std::uint32_t HandleCount = 0x32;
inline constexpr std::uint32_t HandlePointer = 0x34;
inline constexpr std::uint32_t PreviousPsp = 0x38;
inline constexpr std::uint32_t Version = 0x40;
inline constexpr std::uint32_t ServiceCall = 0x50;
inline constexpr std::uint32_t FirstFcb = 0x5C;
inline constexpr std::uint32_t SecondFcb = 0x6C;
inline constexpr std::uint32_t Tail = 0x80;
inline constexpr int DefaultHandles = 20;
inline constexpr std::size_t MostTail = 126;
}  // namespace psp

struct PspSetup {
    std::uint16_t segment = 0;
    std::uint16_t endSegment = 0;  // the first segment past the program's memory
    std::uint16_t parent = 0;
    std::uint16_t environment = 0;
    FarPointer terminate, controlBreak, criticalError;
    FarPointer dosCall;  // where the far call at 05h leads
    std::uint16_t version = 0x0005;
};

// A new PSP: every handle free, FCBs blank, the tail empty.
void writePsp(pc::AddressSpace& memory, const PspSetup& setup);
// The command tail as DOS keeps it: the length, the characters (at most 126), then CR.
void writeCommandTail(pc::AddressSpace& memory, std::uint16_t psp, std::string_view tail);
std::string commandTail(const pc::AddressSpace& memory, std::uint16_t segment,
                        std::uint16_t offset);
// The two FCBs of the PSP, parsed from the first two words of the tail; AL as the loader
// gives it (FFh in a byte whose FCB names a drive that does not exist).
std::uint16_t parseTailFcbs(pc::AddressSpace& memory, std::uint16_t psp, std::string_view tail,
                            const std::function<bool(int)>& driveExists);

}  // namespace quorvex::dos::kernel
