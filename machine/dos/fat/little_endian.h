/*
 * Reads and writes 16-bit and 32-bit numbers with the low byte first, without checking bounds: the
 * caller makes sure that all two or four bytes exist.
 */
#pragma once
// Numbers of the disk's structures: little-endian, at any byte offset.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex::dos::fat {

inline std::uint16_t get16(std::string_view bytes, std::size_t at) {
    // Bytes 34 12 give 0x1234. Without the unsigned casts, a byte from 0x80 up could turn negative
    // and fill the high bits.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline std::uint32_t get32(std::string_view bytes, std::size_t at) {
    return get16(bytes, at) | std::uint32_t{get16(bytes, at + 2)} << 16;
}

inline void put16(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

inline void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

}  // namespace quorvex::dos::fat
