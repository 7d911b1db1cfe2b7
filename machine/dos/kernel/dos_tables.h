#pragma once
// DOS's own segment: the little code and the tables programs are given pointers to (the far
// call of old programs at PSP:05h, the country's case map and tables of 38h and 65h, the
// device header a critical error names).
#include <cstdint>

#include "machine/dos/kernel/psp.h"
#include "machine/pc/cpu/address_space.h"

namespace quorvex::dos::kernel {

namespace dos_tables {
inline constexpr std::uint16_t Paragraphs = 0x40;
inline constexpr std::uint16_t OldCall = 0x000;
inline constexpr std::uint16_t CaseMap = 0x020;         // far routine: AL in capitals
inline constexpr std::uint16_t UpperCase = 0x040;       // 65h 02h: size, 128 bytes
inline constexpr std::uint16_t FileUpperCase = 0x0C2;   // 65h 04h
inline constexpr std::uint16_t FileCharacters = 0x144;  // 65h 05h
inline constexpr std::uint16_t Collating = 0x170;       // 65h 06h: size, 256 bytes
inline constexpr std::uint16_t DoubleByte = 0x272;      // 65h 07h: no ranges
inline constexpr std::uint16_t DeviceHeader = 0x280;    // the block device of INT 24h
inline constexpr std::uint16_t FixedMedia = 0x2A0;      // 1Bh/1Ch: the media byte F8h
inline constexpr std::uint16_t RemovableMedia = 0x2A1;  // and F0h
inline constexpr std::uint16_t InDos = 0x2A2;           // 34h: the busy flag, never set
inline constexpr std::uint16_t ListOfLists = 0x2C0;     // 52h: the first block's segment before
inline constexpr std::uint16_t ListEnd = 0x2F0;
}  // namespace dos_tables

// `firstBlock`: the segment of the arena's first control block, told by 52h's list.
void writeDosTables(pc::AddressSpace& memory, std::uint16_t segment, std::uint16_t firstBlock);
// The far call at PSP:05h: an address that wraps round to 0000:00C0, where a jump to DOS's
// old call stands, so that the word at PSP:06h tells a segment's size as DOS's does.
FarPointer oldDosCall();

}  // namespace quorvex::dos::kernel
