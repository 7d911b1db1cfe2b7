/*
 * Converts whole strings between UTF-8 and UTF-16 one character at a time, giving none at the
 * first ill-formed piece, so a caller never receives half a conversion.
 */
#include "machine/dos/fat/utf.h"

#include "machine/utf8.h"

namespace quorvex::dos::fat {

std::optional<std::u16string> utf16Of(std::string_view utf8) {
    std::u16string result;
    for (std::size_t index = 0; index < utf8.size();) {
        std::optional<char32_t> character = nextUtf8(utf8, index);
        if (!character) return std::nullopt;
        if (*character >= 0x10000) {
            // U+1F600 leaves F600h: its top bits 3Dh give D83Dh, its low ten bits 200h give DE00h.
            char32_t above = *character - 0x10000;
            result += static_cast<char16_t>(0xD800 + (above >> 10));
            result += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
        } else {
            result += static_cast<char16_t>(*character);
        }
    }
    return result;
}

std::optional<std::string> utf8Of(std::u16string_view utf16) {
    std::string result;
    for (std::size_t index = 0; index < utf16.size(); ++index) {
        char32_t unit = utf16[index];
        // A high surrogate that ends the text fails the bounds test and is refused by the next
        // branch.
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
