#pragma once
// UTF-8, the host's text: a character's bytes, and the character a sequence of them stands for.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

inline void appendUtf8(std::string& text, char32_t character) {
    auto add = [&](char32_t byte) { text += static_cast<char>(byte); };
    if (character < 0x80) {
        add(character);
    } else if (character < 0x800) {
        add(0xC0 | character >> 6);
        add(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        add(0xE0 | character >> 12);
        add(0x80 | (character >> 6 & 0x3F));
        add(0x80 | (character & 0x3F));
    } else {
        add(0xF0 | character >> 18);
        add(0x80 | (character >> 12 & 0x3F));
        add(0x80 | (character >> 6 & 0x3F));
        add(0x80 | (character & 0x3F));
    }
}

// The character of the sequence at `index`, `index` moved past it; none, `index` left as it
// was, where the bytes there are no well-formed sequence: a stray or cut byte, an overlong
// form, a surrogate, or a value beyond U+10FFFF.
inline std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& index) {
    auto lead = static_cast<unsigned char>(text[index]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || index + length > text.size())
        return std::nullopt;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t next = 1; next < length; ++next) {
        auto byte = static_cast<unsigned char>(text[index + next]);
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        character = character << 6 | (byte & 0x3F);
    }
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < Least[length] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    index += length;
    return character;
}

}  // namespace quorvex
