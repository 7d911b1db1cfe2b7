#pragma once
// The BIOS data area at 0040:0000 that programs read: equipment, memory size, the keyboard's
// flags and buffer, the video mode with its columns, rows, page and cursor, and the ticks.
#include <cstdint>

namespace quorvex::pc::bda {

inline constexpr std::uint32_t Base = 0x400;
inline constexpr std::uint32_t Equipment = Base + 0x10;       // word
inline constexpr std::uint32_t MemoryKb = Base + 0x13;        // word
inline constexpr std::uint32_t KeyboardFlags = Base + 0x17;   // byte, and the next
inline constexpr std::uint32_t KeyboardHead = Base + 0x1A;    // word: offset from 0040:0000
inline constexpr std::uint32_t KeyboardTail = Base + 0x1C;    // word
inline constexpr std::uint32_t KeyboardBuffer = Base + 0x1E;  // 16 words
inline constexpr std::uint16_t KeyboardBufferStart = 0x1E, KeyboardBufferEnd = 0x3E;
inline constexpr std::uint32_t VideoMode = Base + 0x49;         // byte
inline constexpr std::uint32_t Columns = Base + 0x4A;           // word
inline constexpr std::uint32_t PageBytes = Base + 0x4C;         // word
inline constexpr std::uint32_t PageStart = Base + 0x4E;         // word
inline constexpr std::uint32_t CursorPositions = Base + 0x50;   // 8 words: column, row
inline constexpr std::uint32_t CursorShape = Base + 0x60;       // end line, start line
inline constexpr std::uint32_t ActivePage = Base + 0x62;        // byte
inline constexpr std::uint32_t CrtcPort = Base + 0x63;          // word
inline constexpr std::uint32_t Ticks = Base + 0x6C;             // dword
inline constexpr std::uint32_t Midnight = Base + 0x70;          // byte
inline constexpr std::uint32_t BreakFlag = Base + 0x71;         // byte
inline constexpr std::uint32_t LastRow = Base + 0x84;           // byte: rows - 1
inline constexpr std::uint32_t CharacterHeight = Base + 0x85;   // word
inline constexpr std::uint32_t VideoModeOptions = Base + 0x87;  // byte

// Ticks of the 18.2 Hz timer in a day, and since midnight at `seconds` past it.
inline constexpr std::uint32_t TicksPerDay = 0x1800B0;
inline std::uint32_t ticksAt(double seconds) {
    auto ticks = static_cast<std::uint32_t>(seconds * TicksPerDay / 86400.0);
    return ticks >= TicksPerDay ? TicksPerDay - 1 : ticks;
}

}  // namespace quorvex::pc::bda
