/*
 * Reads a whole console font into memory and answers characters with glyphs. load unpacks the
 * file, tells the version by its first bytes, checks the sizes, copies the bitmaps and fills a map
 * from character to glyph index. glyph looks a character up in that map, and glyphAt then expands
 * the packed bits to one byte per pixel. glyphAt tests no bounds itself: it relies on load having
 * checked the bitmap length and stored only indexes below the glyph count.
 */
#include "frontends/window/psf_font.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "machine/utf8.h"

namespace quorvex::window {

namespace {

constexpr std::uint8_t Version1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t Version2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t Version1Has512 = 0x01;
constexpr std::uint8_t Version1HasTable = 0x02;
constexpr std::uint32_t Version2HasTable = 0x01;
// No console font comes near this; a larger file is not one.
constexpr std::size_t LargestFont = 16 * 1024 * 1024;

std::vector<std::uint8_t> readGzip(const std::filesystem::path& path) {
    // gzread reads a file that is not compressed as it is.
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) throw std::runtime_error("cannot open the font " + path.string());
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    for (;;) {
        // A negative count is a read error and zero is the end of the data; the file handle closes
        // itself on every way out, throws included.
        int count = gzread(file.get(), block, sizeof block);
        if (count < 0) throw std::runtime_error("cannot read the font " + path.string());
        if (count == 0) break;
        bytes.insert(bytes.end(), block, block + count);
        // The limit counts unpacked bytes and is tested after each block, so a small file that
        // unpacks to a huge one is stopped at most one block past it.
        if (bytes.size() > LargestFont) throw std::runtime_error(path.string() + " is too large");
    }
    return bytes;
}

// Reads four bytes, lowest first: 10 01 00 00 in hex gives 272. The caller makes sure that at + 3
// is within the bytes.
std::uint32_t little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// One UTF-8 character of a version 2 table, `at` moved past it; none, past one byte, for a
// malformed one.
std::optional<char32_t> utf8At(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<char32_t> character = nextUtf8(text, at);
    // Stepping over the bad byte keeps load's table loop moving forward.
    if (!character) ++at;
    return character;
}

}  // namespace

bool Glyph::blank() const {
    // A glyph without pixels counts as blank too.
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t pixel) { return pixel == 0; });
}

PsfFont PsfFont::load(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes = readGzip(path);
    PsfFont font;
    std::size_t headerSize = 0;
    bool hasTable = false;
    bool version2 = false;
    // A version 1 header is four bytes: the magic, the mode flags and the glyph height. The width
    // is always 8, so a glyph takes one byte per row.
    if (bytes.size() >= 4 && std::equal(Version1Magic, Version1Magic + 2, bytes.begin())) {
        font.width_ = 8;
        font.height_ = bytes[3];
        font.glyphCount_ = (bytes[2] & Version1Has512) ? 512 : 256;
        hasTable = (bytes[2] & Version1HasTable) != 0;
        headerSize = 4;
    } else if (bytes.size() >= 32 && std::equal(Version2Magic, Version2Magic + 4, bytes.begin())) {
        version2 = true;
        // The header states its own length, so the bitmaps are looked for there and not at a fixed
        // 32 bytes.
        headerSize = little32(bytes, 8);
        hasTable = (little32(bytes, 12) & Version2HasTable) != 0;
        font.glyphCount_ = little32(bytes, 16);
        font.height_ = static_cast<int>(little32(bytes, 24));
        font.width_ = static_cast<int>(little32(bytes, 28));
        // Each row is padded to whole bytes: a 12x24 glyph needs 2 bytes for each of 24 rows, 48
        // in all.
        if (little32(bytes, 20) != (static_cast<std::uint32_t>(font.width_) + 7) / 8 *
                                       static_cast<std::uint32_t>(font.height_))
            throw std::runtime_error(path.string() + " has a glyph size that does not add up");
    } else {
        throw std::runtime_error(path.string() + " is not a console font");
    }
    // These bounds come before the bitmap size is worked out, which they hold to 65536 * 8 * 64
    // bytes, or 32 MiB. A header field too large for an int turns negative and fails here as well.
    if (font.width_ < 1 || font.width_ > 64 || font.height_ < 1 || font.height_ > 64 ||
        font.glyphCount_ == 0 || font.glyphCount_ > 65536)
        throw std::runtime_error(path.string() + " has a glyph size out of range");
    font.rowBytes_ = (static_cast<std::size_t>(font.width_) + 7) / 8;
    std::size_t bitmapBytes =
        font.glyphCount_ * font.rowBytes_ * static_cast<std::size_t>(font.height_);
    // The header size is compared first, because the unsigned subtraction would wrap round if it
    // were larger than the file.
    if (headerSize > bytes.size() || bytes.size() - headerSize < bitmapBytes)
        throw std::runtime_error(path.string() + " is cut short");
    font.bitmaps_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerSize),
                         bytes.begin() + static_cast<std::ptrdiff_t>(headerSize + bitmapBytes));

    if (!hasTable) {
        // Without a table a font is taken to hold its characters in order.
        for (std::size_t index = 0; index < font.glyphCount_; ++index)
            font.glyphOf_.emplace(static_cast<char32_t>(index), index);
        return font;
    }
    // The table: for each glyph, its characters, then sequences (after a start mark) that
    // are not single characters, then an end mark.
    std::size_t at = headerSize + bitmapBytes;
    // A table that ends early is accepted: the glyphs left over simply get no characters.
    for (std::size_t index = 0; index < font.glyphCount_ && at < bytes.size(); ++index) {
        bool inSequence = false;
        while (at < bytes.size()) {
            if (version2) {
                // The marks 0xFF and 0xFE never occur in UTF-8, so they are tested before a
                // character is decoded.
                if (bytes[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (bytes[at] == 0xFE) {
                    inSequence = true;
                    ++at;
                    continue;
                }
                auto character = utf8At(bytes, at);
                // emplace keeps an existing entry, so a character listed for several glyphs stays
                // with the first.
                if (character && !inSequence) font.glyphOf_.emplace(*character, index);
            } else {
                // A lone last byte cannot form a 16-bit value; moving to the end stops the outer
                // loop too.
                if (at + 1 >= bytes.size()) {
                    at = bytes.size();
                    break;
                }
                char32_t value = bytes[at] | static_cast<char32_t>(bytes[at + 1]) << 8;
                at += 2;
                if (value == 0xFFFF) break;
                if (value == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
                if (!inSequence) font.glyphOf_.emplace(value, index);
            }
        }
    }
    return font;
}

Glyph PsfFont::glyphAt(std::size_t index) const {
    Glyph glyph;
    glyph.width = width_;
    glyph.height = height_;
    glyph.pixels.resize(static_cast<std::size_t>(width_ * height_));
    const std::uint8_t* rows =
        bitmaps_.data() + index * rowBytes_ * static_cast<std::size_t>(height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            std::uint8_t byte =
                rows[static_cast<std::size_t>(y) * rowBytes_ + static_cast<std::size_t>(x / 8)];
            // The highest bit is the leftmost pixel: 0x81 lights x = 0 and x = 7, and x = 9 is bit
            // 6 of the row's second byte.
            glyph.pixels[static_cast<std::size_t>(y * width_ + x)] = (byte >> (7 - x % 8)) & 1;
        }
    }
    return glyph;
}

std::optional<Glyph> PsfFont::glyph(char32_t character) const {
    auto found = glyphOf_.find(character);
    if (found == glyphOf_.end()) return std::nullopt;
    return glyphAt(found->second);
}

}  // namespace quorvex::window
