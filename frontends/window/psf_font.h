#pragma once
// A console font in the PC screen font format (versions 1 and 2, gzip-compressed or not) with
// its Unicode table: the glyph drawn for a character.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quorvex::window {

// One glyph: width x height pixels, row by row, 1 where the glyph is drawn.
struct Glyph {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    bool lit(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] != 0; }
    bool blank() const;
    bool operator==(const Glyph&) const = default;
};

class PsfFont {
  public:
    // Throws std::runtime_error when the file cannot be read or is no such font.
    static PsfFont load(const std::filesystem::path& path);

    int width() const { return width_; }
    int height() const { return height_; }
    // The glyph the font's Unicode table gives `character`; none when the table lacks it.
    std::optional<Glyph> glyph(char32_t character) const;

  private:
    Glyph glyphAt(std::size_t index) const;

    int width_ = 0;
    int height_ = 0;
    std::size_t rowBytes_ = 0;
    std::size_t glyphCount_ = 0;
    std::vector<std::uint8_t> bitmaps_;                  // every glyph, row by row
    std::unordered_map<char32_t, std::size_t> glyphOf_;  // the Unicode table
};

}  // namespace quorvex::window
