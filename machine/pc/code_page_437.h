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

// Whether the text is well-formed UTF-8 (plain ASCII is).
bool isUtf8(std::string_view text);
// Text of the machine (typed, or a DOS program's) in UTF-8, as a host names things: each code
// from 128 up as the character its shape is; codes below 128 as they are.
std::string utf8OfCodePage437(std::string_view codes);

}  // namespace quorvex::pc
