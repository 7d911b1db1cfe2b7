// What each code page 437 code is sent as, for the character sets terminals use, with and
// without line drawing; and what their bytes are read as.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <string>
#include <vector>

#include "frontends/common/code_page_437.h"
#include "frontends/terminal/cell_shapes.h"
#include "frontends/terminal/input_decoder.h"
#include "frontends/terminal/terminal_charset.h"

namespace quorvex::terminal {
namespace {

// The set as the C library's converter knows it: each byte above 127 as its character, C1
// controls left out.
TerminalCharset charsetNamed(const char* name) {
    // Naming the byte order keeps the converter from putting a byte order mark before the
    // character, so the four output bytes are the character alone.
    iconv_t converter = iconv_open("UTF-32LE", name);
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << name;
    // Bytes that are skipped below keep the value 0.
    std::array<char32_t, 128> upperHalf{};
    for (int byte = 128; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        char* from = &in;
        auto* to = reinterpret_cast<char*>(out);
        std::size_t left = 1;
        std::size_t room = sizeof out;
        // Puts the converter back in its initial state, so that a byte that failed does not affect
        // the next one.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // The set has no character for this byte.
        if (iconv(converter, &from, &left, &to, &room) == static_cast<std::size_t>(-1)) continue;
        // Joins the four bytes with the lowest first: é arrives as E9 00 00 00 and becomes 0xE9.
        char32_t character = out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
        // The test is on the character and not on the byte: 0x85 is a control in ISO-8859-1 and is
        // left out, while in CP437 it is à, U+00E0, and is kept.
        if (character >= 0x80 && character < 0xA0) continue;
        upperHalf[static_cast<std::size_t>(byte - 128)] = character;
    }
    iconv_close(converter);
    return TerminalCharset::eightBit(upperHalf);
}

// Stands for a terminal whose line drawing has every letter asked for; noLetter stands for one
// without line drawing. One of the two goes to cellShapesFor with the character set.
bool anyLetter(char) {
    return true;
}
bool noLetter(char) {
    return false;
}

// The expected shape when the character goes out in the terminal's own set.
CellShape native(char32_t character) {
    return CellShape{character, false};
}
// The expected shape when the letter goes out through the alternate, line drawing set.
CellShape drawn(char letter) {
    return CellShape{static_cast<char32_t>(letter), true};
}

// One expectation: `charset` is a name iconv knows, `lineDrawing` picks anyLetter or noLetter, and
// `code` is the code page 437 byte to look up.
struct ShapeCase {
    const char* charset;
    bool lineDrawing;
    std::uint8_t code;
    CellShape sent;
};

// The rows pin the order of preference. In ISO-8859-1, 0xF8 is sent as the set's own degree sign
// even with line drawing on; 0xC4 is not in the set, so it becomes the letter q with line drawing
// and a plain hyphen without.
TEST(CellShapes, EachCodeIsTheSetsOwnCharacterElseLineDrawingElseAnAsciiStandIn) {
    const std::vector<ShapeCase> cases = {
        {"ISO-8859-1", true, 0x82, native(U'é')},
        {"ISO-8859-1", true, 0xF8, native(U'°')},  // the set's own, though line drawing has it
        {"ISO-8859-1", true, 0xC4, drawn('q')},
        {"ISO-8859-1", true, 0xCD, drawn('q')},  // a double line as the single one
        {"ISO-8859-1", true, 0xBA, drawn('x')},
        {"ISO-8859-1", true, 0xC9, drawn('l')},
        {"ISO-8859-1", true, 0xD8, drawn('n')},
        {"ISO-8859-1", true, 0xB1, drawn('a')},
        {"ISO-8859-1", true, 0xE0, native(U'a')},  // alpha: nowhere, so a stand-in
        {"ISO-8859-1", false, 0xC4, native(U'-')},
        {"ISO-8859-1", false, 0xBA, native(U'|')},
        {"ISO-8859-1", false, 0xBB, native(U'+')},
        {"ISO-8859-1", false, 0xDB, native(U'#')},
        {"ISO-8859-1", false, 0x01, native(U'o')},
        {"ISO-8859-15", true, 0xAC, native(U'%')},  // one quarter: 8859-15 put OE there
        {"ISO-8859-15", true, 0x82, native(U'é')},
        {"KOI8-R", true, 0xC4, native(U'─')},  // KOI8-R has box lines of its own
        {"KOI8-R", true, 0xCD, native(U'═')},
        {"KOI8-R", true, 0x82, native(U'e')},
        {"CP437", false, 0xB0, native(U'░')},
        {"CP850", false, 0xC9, native(U'╔')},
        {"CP850", true, 0xD1, drawn('w')},  // CP850 put Ð where 437 has a mixed tee
    };
    for (const ShapeCase& c : cases) {
        CellShapes shapes =
            cellShapesFor(charsetNamed(c.charset), c.lineDrawing ? anyLetter : noLetter);
        // The cast makes the code print as a number; a std::uint8_t would print as a character.
        EXPECT_EQ(shapes[c.code], c.sent) << c.charset << (c.lineDrawing ? " with" : " without")
                                          << " line drawing, code " << static_cast<int>(c.code);
    }
}

// Checks a rule in place of single values, over all 256 codes of five sets, with line drawing and
// without.
TEST(CellShapes, NoSetIsSentACharacterItLacks) {
    for (const char* name : {"ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP437", "CP850"}) {
        TerminalCharset charset = charsetNamed(name);
        for (bool lineDrawing : {true, false}) {
            CellShapes shapes = cellShapesFor(charset, lineDrawing ? anyLetter : noLetter);
            for (int code = 0; code < 256; ++code) {
                const CellShape& shape = shapes[static_cast<std::size_t>(code)];
                EXPECT_TRUE(shape.alternate ? lineDrawing : charset.shows(shape.character))
                    << name << ", code " << code;
            }
        }
    }
}

// Line drawing is off here, so each shape has to come from UTF-8 alone, as the Unicode character
// of its code.
TEST(CellShapes, Utf8GetsEveryShapeItself) {
    CellShapes shapes = cellShapesFor(TerminalCharset::utf8(), noLetter);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(shapes[static_cast<std::size_t>(code)],
                  native(frontends::unicodeOfCodePage437(static_cast<std::uint8_t>(code))))
            << code;
}

// `bytes` is what the terminal sends and `keys` is the key text expected of each event, in order.
struct TypedCase {
    const char* charset;
    std::string bytes;
    std::vector<std::string> keys;
};

TEST(EightBitInput, ABytesCharacterIsTypedAsItsCodePageKey) {
    // The cursor key's text starts with a zero byte, so its string is given a length of 2; without
    // one it would end up empty. That row also shows that escape sequences still work next to
    // bytes above 127.
    const std::vector<TypedCase> cases = {
        {"ISO-8859-1", "caf\xE9", {"c", "a", "f", "\x82"}},
        {"ISO-8859-1", "\xB0\xE9", {"\xF8", "\x82"}},  // ° and é
        {"KOI8-R", "\x80", {"\xC4"}},                  // a line
        {"KOI8-R", "\xE4!", {"!"}},                    // a Cyrillic letter the code page lacks
        {"ISO-8859-1", "\x1b[A\xE9", {std::string("\0H", 2), "\x82"}},
    };
    for (const TypedCase& c : cases) {
        DecodedInput decoded =
            decodeTerminalInput(c.bytes, Arrival::NothingFollows, charsetNamed(c.charset));
        std::vector<std::string> keys;
        for (const InputEvent& event : decoded.events) keys.push_back(event.key);
        EXPECT_EQ(keys, c.keys) << c.charset << " bytes " << c.bytes;
        // A character that the code page lacks gives no key, yet its byte must be used up, or it
        // would stay at the front of the buffer.
        EXPECT_EQ(decoded.consumed, c.bytes.size());
    }
}

}  // namespace
}  // namespace quorvex::terminal
