#include "frontends/window/code_page_font.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/common/code_page_437.h"

namespace quorvex::window {

namespace {

// The fonts a height's shapes come from, in order. Each draws a few of the code page's
// characters with the shape of another (Uni2 has single box lines for double ones); such a
// shape is taken from the next font that draws the character as its own, and for 8 rows last
// from the 16-row fonts, halved.
std::vector<std::string> fontNames(int cellHeight) {
    std::string size = cellHeight == 8 ? "VGA8" : "VGA16";
    return {"Uni2-" + size + ".psf.gz", "FullGreek-" + size + ".psf.gz"};
}

// One font's shapes for the code page: none where it lacks the character, and whether the
// shape is the character's own (no other code gets the same one).
struct Candidates {
    std::array<std::optional<Glyph>, 256> glyphs;
    std::array<bool, 256> own{};
};

// Characters whose shape the fonts draw under a near name.
char32_t nearCharacter(char32_t character) {
    switch (character) {
        case U'\u25BA':  // pointer right
            return U'\u25B6';
        case U'\u25C4':  // pointer left
            return U'\u25C0';
        case U'\u2261':  // identical to: three bars, as in capital xi
            return U'\u039E';
        default:
            return character;
    }
}

// The 8-row fonts give the Greek letters the shapes of other characters (pi is drawn as three
// bars, capital theta as a box corner), so at 8 rows those come from the 16-row fonts.
bool greek(char32_t character) {
    return character >= U'\u0370' && character <= U'\u03FF';
}

// A 16-row glyph in 8 rows: each row lit where either of its two source rows is.
Glyph halved(const Glyph& tall) {
    Glyph glyph;
    glyph.width = tall.width;
    glyph.height = tall.height / 2;
    glyph.pixels.resize(static_cast<std::size_t>(glyph.width * glyph.height));
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.pixels[static_cast<std::size_t>(y * glyph.width + x)] =
                tall.lit(x, 2 * y) || tall.lit(x, 2 * y + 1);
    return glyph;
}

using GlyphSource = std::function<std::optional<Glyph>(char32_t)>;

// A glyph of up to 8x16 pixels as two numbers, to tell shapes apart.
using PackedGlyph = std::pair<std::uint64_t, std::uint64_t>;
PackedGlyph packed(const Glyph& glyph) {
    PackedGlyph bits{0, 0};
    for (std::size_t index = 0; index < glyph.pixels.size() && index < 128; ++index) {
        std::uint64_t& half = index < 64 ? bits.first : bits.second;
        if (glyph.pixels[index]) half |= std::uint64_t{1} << (index % 64);
    }
    return bits;
}

Candidates candidatesOf(const GlyphSource& source) {
    Candidates candidates;
    std::map<PackedGlyph, int> uses;
    for (int code = 0; code < 256; ++code) {
        char32_t character = frontends::unicodeOfCodePage437(static_cast<std::uint8_t>(code));
        auto& glyph = candidates.glyphs[static_cast<std::size_t>(code)];
        glyph = source(character);
        if (!glyph) glyph = source(nearCharacter(character));
        if (glyph) ++uses[packed(*glyph)];
    }
    for (std::size_t code = 0; code < 256; ++code) {
        const auto& glyph = candidates.glyphs[code];
        candidates.own[code] = glyph && uses[packed(*glyph)] == 1;
    }
    return candidates;
}

std::vector<PsfFont> loadFonts(int cellHeight) {
    std::vector<PsfFont> fonts;
    for (const std::string& name : fontNames(cellHeight)) {
        std::filesystem::path path = CodePageFont::fontFolder() / name;
        if (!std::filesystem::exists(path))
            throw std::runtime_error("the console font " + path.string() +
                                     " is missing (Debian package console-setup-linux)");
        fonts.push_back(PsfFont::load(path));
        if (fonts.back().width() != 8 || fonts.back().height() != cellHeight)
            throw std::runtime_error(path.string() + " is not an 8x" + std::to_string(cellHeight) +
                                     " font");
    }
    return fonts;
}

}  // namespace

std::filesystem::path CodePageFont::fontFolder() {
    return "/usr/share/consolefonts";
}

CodePageFont CodePageFont::load(int cellHeight) {
    if (cellHeight != 8 && cellHeight != 16)
        throw std::invalid_argument("cells are 8 or 16 pixels tall");
    std::vector<Candidates> candidates;
    for (const PsfFont& each : loadFonts(cellHeight)) {
        candidates.push_back(candidatesOf([&](char32_t c) -> std::optional<Glyph> {
            if (cellHeight == 8 && greek(c)) return std::nullopt;
            return each.glyph(c);
        }));
    }
    if (cellHeight == 8) {
        for (const PsfFont& tall : loadFonts(16)) {
            candidates.push_back(candidatesOf([&](char32_t c) -> std::optional<Glyph> {
                if (auto glyph = tall.glyph(c)) return halved(*glyph);
                return std::nullopt;
            }));
        }
    }
    CodePageFont font;
    font.height_ = cellHeight;
    for (int code = 0; code < 256; ++code) {
        auto index = static_cast<std::size_t>(code);
        std::optional<Glyph> glyph;
        for (const Candidates& each : candidates)
            if (!glyph && each.own[index]) glyph = each.glyphs[index];
        for (const Candidates& each : candidates)
            if (!glyph) glyph = each.glyphs[index];
        if (!glyph)
            throw std::runtime_error("no console font has a shape for code " +
                                     std::to_string(code));
        font.glyphs_[static_cast<std::size_t>(code)] = std::move(*glyph);
    }
    return font;
}

}  // namespace quorvex::window
