#include "machine/pc/keyboard_controller/scan_codes.h"

#include <cstring>

namespace quorvex::pc {

namespace {
// The keys of the main block by position: unshifted, then shifted, from scan code 02h.
constexpr const char* Plain = "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./";
constexpr const char* Shifted = "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
constexpr std::uint8_t FirstRow = 0x02, LastRow = 0x35;
constexpr std::uint8_t Escape = 0x01, Space = 0x39;
// The BIOS's codes for shifted, controlled and alternate function keys.
constexpr std::uint8_t ShiftF1 = 0x54, ControlF1 = 0x5E, AltF1 = 0x68, AltF10 = 0x71;
constexpr std::uint8_t F1 = 0x3B;
constexpr std::uint8_t AltDigit1 = 0x78, AltEqual = 0x83;

struct Press {
    std::uint8_t code = 0;
    std::uint8_t shift = 0;  // a shift key's make code, or 0
};

Press characterPress(unsigned char c) {
    if (c == 0x1B) return {Escape, 0};
    if (c == ' ') return {Space, 0};
    if (c >= 1 && c <= 26 && c != '\b' && c != '\t' && c != '\r') {
        // Ctrl+letter: the letter's key under Control.
        const char* at = std::strchr(Plain + 14, 'a' + c - 1);
        return {static_cast<std::uint8_t>(FirstRow + (at - Plain)), scan_code::Control};
    }
    for (std::uint8_t i = 0; i <= LastRow - FirstRow; ++i) {
        if (Plain[i] != '\0' && static_cast<unsigned char>(Plain[i]) == c)
            return {static_cast<std::uint8_t>(FirstRow + i), 0};
        if (Shifted[i] != '\0' && static_cast<unsigned char>(Shifted[i]) == c)
            return {static_cast<std::uint8_t>(FirstRow + i), scan_code::LeftShift};
    }
    return {};
}

Press extendedPress(std::uint8_t code) {
    if (code >= ShiftF1 && code < ControlF1)
        return {static_cast<std::uint8_t>(F1 + code - ShiftF1), scan_code::LeftShift};
    if (code >= ControlF1 && code < AltF1)
        return {static_cast<std::uint8_t>(F1 + code - ControlF1), scan_code::Control};
    if (code >= AltF1 && code <= AltF10)
        return {static_cast<std::uint8_t>(F1 + code - AltF1), scan_code::Alt};
    if (code >= AltDigit1 && code <= AltEqual)
        return {static_cast<std::uint8_t>(FirstRow + code - AltDigit1), scan_code::Alt};
    // Alt+letter keys give the letter's own code; the rest are the keys' codes as they are.
    if (code >= 0x10 && code <= 0x32) return {code, scan_code::Alt};
    return {code, 0};
}
}  // namespace

ScanSequence scanCodesOf(const std::string& key) {
    if (key.empty()) return {};
    Press press = key.size() == 2 && key[0] == '\0'
                      ? extendedPress(static_cast<std::uint8_t>(key[1]))
                      : characterPress(static_cast<unsigned char>(key[0]));
    if (press.code == 0) return {};
    ScanSequence sequence;
    if (press.shift != 0) sequence.bytes.push_back(press.shift);
    sequence.make = sequence.bytes.size();
    sequence.bytes.push_back(press.code);
    sequence.bytes.push_back(press.code | scan_code::Break);
    if (press.shift != 0) sequence.bytes.push_back(press.shift | scan_code::Break);
    return sequence;
}

}  // namespace quorvex::pc
