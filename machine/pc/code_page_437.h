#pragma once
// The shapes of code page 437, the video font's code page, as Unicode characters, both ways.
#include <cstdint>
#include <optional>

namespace quorvex::pc {

// The character a terminal shows for a cell's code; codes 0 and 32 are blank.
char32_t unicodeOfCodePage437(std::uint8_t code);

// The code whose shape is `character`, for typed text; none when the code page lacks it.
// Code 0 is never the answer: a typed blank is 32.
std::optional<std::uint8_t> codePage437Of(char32_t character);

}  // namespace quorvex::pc
