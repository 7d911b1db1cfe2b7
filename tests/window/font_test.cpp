/*
 * Checks the two font loaders by the pixels they return. The CodePageFont tests look at the built
 * glyphs for all 256 codes and at a few shapes that must be recognisable, without fixing exact
 * pixels. The PsfFont tests write a tiny font, or broken variants of it, into a temporary tree and
 * load it from there, so the expected pixels and the refusals follow from bytes given here.
 */
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontends/window/code_page_font.h"
#include "frontends/window/psf_font.h"
#include "support/temp_tree.h"

namespace quorvex::window {
namespace {

// Codes whose shape is empty: NUL, the blank and the no-break blank.
bool blankCode(int code) {
    return code == 0 || code == 32 || code == 255;
}

TEST(CodePageFont, EveryCodeHasAShapeOfItsOwnAtBothHeights) {
    for (int height : {8, 16}) {
        CodePageFont font = CodePageFont::load(height);
        // Holds the pixels of every glyph seen so far at this height; inserting an equal set of
        // pixels fails and so reveals two codes that look alike.
        std::set<std::vector<std::uint8_t>> shapes;
        for (int code = 0; code < 256; ++code) {
            const Glyph& glyph = font.glyph(static_cast<std::uint8_t>(code));
            ASSERT_EQ(glyph.width, 8);
            ASSERT_EQ(glyph.height, height);
            EXPECT_EQ(glyph.blank(), blankCode(code)) << "code " << code << " at " << height;
            // The blank codes share one empty shape and would be reported as duplicates of each
            // other.
            if (blankCode(code)) continue;
            EXPECT_TRUE(shapes.insert(glyph.pixels).second)
                << "code " << code << " at " << height << " looks like another code";
        }
    }
}

TEST(CodePageFont, KnownShapes) {
    CodePageFont font = CodePageFont::load(8);
    // 196 is a horizontal line across the whole cell, 219 the full block, 179 a vertical line.
    const Glyph& line = font.glyph(196);
    // Which row the line is on is left open: one full row is enough. The check of the top row
    // afterwards keeps a full block from passing as a line.
    int fullRows = 0;
    for (int y = 0; y < 8; ++y) {
        bool full = true;
        for (int x = 0; x < 8; ++x) full = full && line.lit(x, y);
        fullRows += full;
    }
    EXPECT_GE(fullRows, 1);
    EXPECT_FALSE(line.lit(3, 0));
    const Glyph& block = font.glyph(219);
    EXPECT_TRUE(std::all_of(block.pixels.begin(), block.pixels.end(), [](auto p) { return p; }));
    const Glyph& vertical = font.glyph(179);
    // The stroke may be in either middle column, but every row needs it, or lines in cells above
    // each other would not join.
    for (int y = 0; y < 8; ++y) EXPECT_TRUE(vertical.lit(3, y) || vertical.lit(4, y));
}

// The longest vertical stroke of a glyph, in rows.
int longestStroke(const Glyph& glyph) {
    // The run restarts at each unlit pixel and at each new column: a column lit in rows 1, 2, 4, 5
    // and 6 gives 3.
    int longest = 0;
    for (int x = 0; x < glyph.width; ++x) {
        int run = 0;
        for (int y = 0; y < glyph.height; ++y) {
            run = glyph.lit(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST(CodePageFont, GreekLettersHaveTheirOwnShapesAt8Rows) {
    // Debian's 8-row fonts draw pi as three bars and capital theta as a box corner.
    CodePageFont font = CodePageFont::load(8);
    // Separate horizontal bars have only short vertical runs, so three rows in one column call for
    // a real leg or side.
    EXPECT_GE(longestStroke(font.glyph(227)), 3) << "pi has legs";
    EXPECT_GE(longestStroke(font.glyph(233)), 3) << "theta has sides";
    const Glyph& theta = font.glyph(233);
    bool left = false, right = false;
    // A side counts if any row touches it, in columns 0 and 1 or in columns 5 and 6. A corner open
    // to the right would leave the second one false.
    for (int y = 0; y < 8; ++y) {
        left = left || theta.lit(0, y) || theta.lit(1, y);
        right = right || theta.lit(5, y) || theta.lit(6, y);
    }
    EXPECT_TRUE(left && right) << "theta is closed on both sides";
}

// A version 2 font of two 8x2 glyphs: glyph 0 for 'A' and U+263A, glyph 1 for U+2500 and
// one sequence that is no single character.
std::vector<std::uint8_t> smallVersion2Font() {
    std::vector<std::uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                                       2,    0,    0,    0,    2, 0, 0, 0, 2,  0, 0, 0, 8, 0, 0, 0};
    // One byte is one row of 8 pixels, so glyph 0 has the first two and glyph 1 the last two.
    for (std::uint8_t row : {0x81, 0x18, 0xFF, 0x00}) bytes.push_back(row);
    for (std::uint8_t entry :
         {0x41, 0xE2, 0x98, 0xBA, 0xFF, 0xE2, 0x94, 0x80, 0xFE, 0x42, 0x43, 0xFF})
        bytes.push_back(entry);
    return bytes;
}

// The ASSERT macros return without a value, so this has to be a void function. A failure leaves
// only this helper; the calling test goes on.
void writeGzip(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    gzclose(file);
}

TEST(PsfFont, ReadsGlyphsThroughTheUnicodeTableCompressedOrNot) {
    testing::TempTree tree;
    std::filesystem::path compressed = tree.root() / "small.psf.gz";
    writeGzip(compressed, smallVersion2Font());
    std::filesystem::path plain = tree.root() / "small.psf";
    std::vector<std::uint8_t> bytes = smallVersion2Font();
    // The unnamed stream closes at the end of the statement, so the whole file is there before it
    // is loaded.
    std::ofstream(plain, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    // Both files hold the same font, so every expectation must be met with compression and
    // without.
    for (const auto& path : {compressed, plain}) {
        PsfFont font = PsfFont::load(path);
        EXPECT_EQ(font.width(), 8);
        EXPECT_EQ(font.height(), 2);
        auto a = font.glyph(U'A');
        ASSERT_TRUE(a.has_value());
        // One value for each pixel, row by row, with the highest bit leftmost: 0x81 lights columns
        // 0 and 7, 0x18 columns 3 and 4.
        EXPECT_EQ(a->pixels,
                  (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
        // Two characters listed for one glyph must give equal glyphs.
        EXPECT_EQ(font.glyph(U'\u263A'), a);
        auto line = font.glyph(U'\u2500');
        ASSERT_TRUE(line.has_value());
        EXPECT_TRUE(line->lit(0, 0) && line->lit(7, 0) && !line->lit(0, 1));
        // Only single characters are entries; the sequence "BC" gives neither letter.
        EXPECT_FALSE(font.glyph(U'B').has_value());
        EXPECT_FALSE(font.glyph(U'C').has_value());
    }
}

TEST(PsfFont, RefusesFilesThatAreNoFontOrCutShort) {
    testing::TempTree tree;
    std::vector<std::uint8_t> font = smallVersion2Font();
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    // The cut font keeps 34 of 48 bytes: the 32 before the glyphs and the two rows of glyph 0, so
    // glyph 1 is missing.
    std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut", std::vector<std::uint8_t>(font.begin(), font.begin() + 34)},
        {"version 1 cut", {0x36, 0x04, 0x00, 0x08, 0xFF}},
    };
    for (const Case& c : cases) {
        std::filesystem::path path = tree.root() / "bad";
        // The bytes are compressed properly, so the refusal has to come from the content and not
        // from a broken gzip stream. Each case overwrites the file of the one before.
        writeGzip(path, c.bytes);
        EXPECT_THROW(PsfFont::load(path), std::runtime_error) << c.name;
    }
    // A file that does not exist is refused with the same type of exception as a bad one.
    EXPECT_THROW(PsfFont::load(tree.root() / "missing.psf.gz"), std::runtime_error);
}

}  // namespace
}  // namespace quorvex::window
