#include "frontends/terminal/cell_shapes.h"

#include <array>
#include <string_view>

#include "frontends/common/code_page_437.h"

namespace quorvex::terminal {

namespace {

// ASCII stand-ins for codes 0-31 and 127-255: lines as - | +, blocks as #, letters without
// their accents, the rest as the nearest sign.
constexpr std::string_view LowStandIns = " oo****.#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view HighStandIns =
    "^"                  // 127
    "CueaaaaceeeiiiAA"   // 128
    "EaAooouuyOUcLYPf"   // 144
    "aiounNao?--%%!<>"   // 160
    "###|++++++|+++++"   // 176
    "++++-++++++++-++"   // 192
    "+++++++++++#####"   // 208
    "aBGpSsutFTOd8fen"   // 224
    "=+><()/~o..vn2# ";  // 240
static_assert(LowStandIns.size() == 32 && HighStandIns.size() == 129);

char standIn(std::uint8_t code) {
    if (code < 32) return LowStandIns[code];
    if (code < 127) return static_cast<char>(code);
    return HighStandIns[static_cast<std::size_t>(code - 127)];
}

// The VT100 line-drawing letters and the shapes each stands for: double and mixed box lines
// become the single line of the same course.
struct AlternateShapes {
    char letter;
    std::u32string_view shapes;
};
constexpr std::array<AlternateShapes, 25> Alternates = {{
    {'q', U"─═"},   {'x', U"│║"},   {'l', U"┌╔╒╓"}, {'k', U"┐╗╕╖"}, {'m', U"└╚╘╙"},
    {'j', U"┘╝╛╜"}, {'t', U"├╠╞╟"}, {'u', U"┤╣╡╢"}, {'w', U"┬╦╤╥"}, {'v', U"┴╩╧╨"},
    {'n', U"┼╬╪╫"}, {'a', U"░▒▓"},  {'0', U"█"},    {'`', U"♦"},    {'f', U"°"},
    {'g', U"±"},    {'y', U"≤"},    {'z', U"≥"},    {'{', U"π"},    {'}', U"£"},
    {'~', U"·∙"},   {'-', U"↑"},    {'.', U"↓"},    {',', U"←"},    {'+', U"→"},
}};

// The letter for a shape, 0 where the line-drawing set has none.
char alternateLetter(char32_t character) {
    for (const AlternateShapes& each : Alternates)
        if (each.shapes.find(character) != std::u32string_view::npos) return each.letter;
    return 0;
}

CellShape shapeOf(std::uint8_t code, const TerminalCharset& charset,
                  const std::function<bool(char)>& offersAlternate) {
    char32_t character = frontends::unicodeOfCodePage437(code);
    if (charset.shows(character)) return CellShape{character, false};
    char letter = alternateLetter(character);
    if (letter != 0 && offersAlternate(letter))
        return CellShape{static_cast<char32_t>(letter), true};
    return CellShape{static_cast<char32_t>(standIn(code)), false};
}

}  // namespace

CellShapes cellShapesFor(const TerminalCharset& charset,
                         const std::function<bool(char)>& offersAlternate) {
    CellShapes shapes;
    for (int code = 0; code < 256; ++code)
        shapes[static_cast<std::size_t>(code)] =
            shapeOf(static_cast<std::uint8_t>(code), charset, offersAlternate);
    return shapes;
}

}  // namespace quorvex::terminal
