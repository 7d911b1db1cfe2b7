#include "machine/dos/code_page_letters.h"

#include <array>

#include "machine/pc/code_page_437.h"

namespace quorvex::dos {

namespace {

// Codes 0x80 to 0xA5: the capital of each letter there, 0 for what is no letter.
constexpr std::array<std::uint8_t, 0x26> Capitals = {
    0x80, 0x9A, 0x90, 'A', 0x8E, 'A',  0x8F, 0x80,  // Ç ü é â ä à å ç
    'E',  'E',  'E',  'I', 'I',  'I',  0x8E, 0x8F,  // ê ë è ï î ì Ä Å
    0x90, 0x92, 0x92, 'O', 0x99, 'O',  'U',  'U',   // É æ Æ ô ö ò û ù
    'Y',  0x99, 0x9A, 0,   0,    0,    0,    0,     // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    'A',  'I',  'O',  'U', 0xA5, 0xA5,              // á í ó ú ñ Ñ
};

}  // namespace

std::optional<std::uint8_t> codePageCapital(char32_t character) {
    if (character >= 'a' && character <= 'z') return static_cast<std::uint8_t>(character - 32);
    if (character >= 'A' && character <= 'Z') return static_cast<std::uint8_t>(character);
    if (character < 0x80) return std::nullopt;
    std::optional<std::uint8_t> code = pc::codePage437Of(character);
    if (!code || *code < 0x80 || *code >= 0x80 + Capitals.size()) return std::nullopt;
    std::uint8_t capital = Capitals[*code - 0x80];
    if (capital == 0) return std::nullopt;
    return capital;
}

bool isCodePageCapital(char32_t character) {
    std::optional<std::uint8_t> capital = codePageCapital(character);
    return character >= 0x80 && capital && pc::codePage437Of(character) == capital;
}

bool isWholeCapital(char32_t character) {
    std::optional<std::uint8_t> capital = codePageCapital(character);
    return capital && (character < 0x80 || *capital >= 0x80);
}

}  // namespace quorvex::dos
