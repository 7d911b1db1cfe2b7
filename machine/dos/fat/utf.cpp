#include "machine/dos/fat/utf.h"

namespace quorvex::dos::fat {

void appendUtf8(std::string& text, char32_t character) {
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

std::optional<std::u16string> utf16Of(std::string_view utf8) {
    std::u16string result;
    for (std::size_t index = 0; index < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[index]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || index + length > utf8.size())
            return std::nullopt;
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t next = 1; next < length; ++next) {
            auto byte = static_cast<unsigned char>(utf8[index + next]);
            if ((byte & 0xC0) != 0x80) return std::nullopt;
            character = character << 6 | (byte & 0x3F);
        }
        constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (character < least[length] || character > 0x10FFFF ||
            (character >= 0xD800 && character <= 0xDFFF))
            return std::nullopt;
        if (character >= 0x10000) {
            character -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (character >> 10));
            result += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
        } else {
            result += static_cast<char16_t>(character);
        }
        index += length;
    }
    return result;
}

std::optional<std::string> utf8Of(std::u16string_view utf16) {
    std::string result;
    for (std::size_t index = 0; index < utf16.size(); ++index) {
        char32_t unit = utf16[index];
        if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < utf16.size() &&
            utf16[index + 1] >= 0xDC00 && utf16[index + 1] <= 0xDFFF) {
            appendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (utf16[++index] - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            appendUtf8(result, unit);
        }
    }
    return result;
}

}  // namespace quorvex::dos::fat
