#pragma once
// The shapes of code page 437, the video font's code page, as Unicode characters, both ways.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::pc {

// The character a terminal shows for a cell's code; codes 0 and 32 are blank.
char32_t unicodeOfCodePage437(std::uint8_t code);

// The code whose shape is `character`, for typed text; none when the code page lacks it.
// Code 0 is never the answer: a typed blank is 32.
std::optional<std::uint8_t> codePage437Of(char32_t character);

// UTF-8 text (a host's name) as codes to print: each character the code page has as its code,
// those it lacks and the control codes' shapes as '?', so the text is safe for a teletype.
std::string codePage437Text(std::string_view utf8);

}  // namespace quorvex::pc
