#include "machine/programs/archive/screen_lines.h"

#include <cstdint>
#include <string_view>

#include "machine/dos/process.h"

namespace quorvex::archive {

void ScreenLines::write(std::string_view text) {
    process_.writeOutput(text);
}

void ScreenLines::keepAlive() {
    process_.keepAlive();
}

namespace {

// The upper half of code page 437, the screen's character set, as the characters it shows.
constexpr std::u32string_view UpperHalf =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄"
    U"▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// One character of UTF-8 text; 0xFFFD for a byte that starts no valid sequence.
char32_t nextCharacter(std::string_view text, std::size_t& index) {
    auto byte = static_cast<unsigned char>(text[index++]);
    int follow = byte < 0x80         ? 0
                 : (byte >> 5) == 6  ? 1
                 : (byte >> 4) == 14 ? 2
                 : (byte >> 3) == 30 ? 3
                                     : -1;
    if (follow < 0) return 0xFFFD;
    char32_t character = follow == 0 ? byte : byte & (0x3F >> follow);
    for (int count = 0; count < follow; ++count) {
        if (index >= text.size() || (static_cast<unsigned char>(text[index]) >> 6) != 2)
            return 0xFFFD;
        character = (character << 6) | (static_cast<unsigned char>(text[index++]) & 0x3F);
    }
    return character;
}

}  // namespace

std::string printable(std::string_view name) {
    std::string shown;
    for (std::size_t index = 0; index < name.size();) {
        char32_t character = nextCharacter(name, index);
        if (character >= 32 && character < 127) {
            shown += static_cast<char>(character);
            continue;
        }
        std::size_t place = UpperHalf.find(character);
        shown += place == std::u32string_view::npos ? '?' : static_cast<char>(0x80 + place);
    }
    return shown;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) result.append(width - result.size(), ' ');
    return result;
}

std::string rightAligned(std::uint64_t number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

}  // namespace quorvex::archive
