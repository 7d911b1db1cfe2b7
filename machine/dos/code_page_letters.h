#pragma once
// The capitals DOS makes of letters in its code page, 437, as its country table has them: the
// page's own capital where it has one (é becomes É), else the plain letter (â becomes A).
#include <cstdint>
#include <optional>

namespace quorvex::dos {

// The code of the capital of `character`, a letter of the code page (ASCII's included); none
// for anything else.
std::optional<std::uint8_t> codePageCapital(char32_t character);

// Whether the character is one of the page's capitals beyond ASCII (É yes, é and A no).
bool isCodePageCapital(char32_t character);

// Whether that capital keeps the letter whole: every ASCII letter, and the page's letters
// beyond ASCII whose capital is one of the page's own.
bool isWholeCapital(char32_t character);

}  // namespace quorvex::dos
