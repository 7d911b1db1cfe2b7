/*
 * Builds the terminal's character set from the locale, then tells which character a byte stands
 * for and whether a character can be shown. A one-byte set keeps its upper half twice, by byte for
 * decoding and sorted for lookup; eightBit fills both together.
 */
#include "frontends/terminal/terminal_charset.h"

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace quorvex::terminal {

TerminalCharset TerminalCharset::utf8() {
    return TerminalCharset{};
}

TerminalCharset TerminalCharset::eightBit(const std::array<char32_t, 128>& upperHalf) {
    TerminalCharset charset;
    charset.utf8_ = false;
    charset.upperHalf_ = upperHalf;
    for (char32_t character : upperHalf)
        if (character != 0) charset.shown_.push_back(character);
    // The binary search in shows needs this order; a character that two bytes share does no harm.
    std::sort(charset.shown_.begin(), charset.shown_.end());
    return charset;
}

TerminalCharset TerminalCharset::ofLocale() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return utf8();
    std::array<char32_t, 128> upperHalf{};
    if (MB_CUR_MAX == 1) {
        for (int byte = 128; byte < 256; ++byte) {
            std::wint_t character = std::btowc(byte);
            // Controls (C1, as ISO 8859 has) and shapes wider than a cell are of no use.
            if (character == WEOF || !std::iswprint(character) || ::wcwidth(character) != 1)
                continue;
            upperHalf[static_cast<std::size_t>(byte - 128)] = static_cast<char32_t>(character);
        }
    }
    return eightBit(upperHalf);
}

bool TerminalCharset::shows(char32_t character) const {
    // shown_ stays empty for UTF-8, so the search below would refuse everything beyond ASCII.
    if (utf8_) return true;
    if (character >= 32 && character < 127) return true;
    return std::binary_search(shown_.begin(), shown_.end(), character);
}

std::optional<char32_t> TerminalCharset::characterOf(unsigned char byte) const {
    if (byte < 128) return byte;
    // Byte 233 reads entry 105. A UTF-8 set has only zeros here, so it gives none.
    char32_t character = upperHalf_[static_cast<std::size_t>(byte - 128)];
    if (character == 0) return std::nullopt;
    return character;
}

}  // namespace quorvex::terminal
