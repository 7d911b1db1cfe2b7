#pragma once
// The character set the terminal shows and sends, as the locale names it: UTF-8, or a set of
// one byte a character, such as ISO-8859-1, KOI8-R or CP437 on a console.
#include <array>
#include <optional>
#include <vector>

namespace quorvex::terminal {

class TerminalCharset {
  public:
    static TerminalCharset utf8();
    // A set of one byte a character that agrees with ASCII below 128; `upperHalf[i]` is the
    // character of byte 128 + i, 0 where the byte shows none.
    static TerminalCharset eightBit(const std::array<char32_t, 128>& upperHalf);
    // The set of the C library's locale (LC_CTYPE as setlocale left it). A set of several
    // bytes a character other than UTF-8 is taken as plain ASCII: nothing beyond it is sent.
    static TerminalCharset ofLocale();

    bool isUtf8() const { return utf8_; }
    // Whether the set has `character`, drawn one column wide.
    bool shows(char32_t character) const;
    // The character a byte above 127 stands for, in a set of one byte a character.
    std::optional<char32_t> characterOf(unsigned char byte) const;

  private:
    bool utf8_ = true;
    std::array<char32_t, 128> upperHalf_{};  // bytes 128 to 255 of an 8-bit set
    std::vector<char32_t> shown_;            // upperHalf_'s characters, sorted
};

}  // namespace quorvex::terminal
