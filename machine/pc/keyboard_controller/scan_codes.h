#pragma once
// A DOS key as the keyboard sends it in scan code set 1: the make codes of the shift keys it
// needs, its own make and break (break = make | 80h), then the shifts' breaks. Keys of the
// US layout; a key with no place on it gives nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvex::pc {

namespace scan_code {
inline constexpr std::uint8_t Break = 0x80;
inline constexpr std::uint8_t LeftShift = 0x2A, RightShift = 0x36, Control = 0x1D, Alt = 0x38;
}  // namespace scan_code

// The bytes of `key`; `make` is the position of the key's own make code among them.
struct ScanSequence {
    std::vector<std::uint8_t> bytes;
    std::size_t make = 0;
};
ScanSequence scanCodesOf(const std::string& key);

}  // namespace quorvex::pc
