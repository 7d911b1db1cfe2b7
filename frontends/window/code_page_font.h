#pragma once
// The 256 shapes of code page 437 at one cell height (8 or 16 pixels, 8 wide), taken from
// Debian's console fonts through their Unicode tables.
#include <array>
#include <filesystem>

#include "frontends/window/psf_font.h"

namespace quorvex::window {

class CodePageFont {
  public:
    // Where Debian's console-setup-linux puts its fonts.
    static std::filesystem::path fontFolder();
    // Throws std::runtime_error when a font is missing; cellHeight is 8 or 16.
    static CodePageFont load(int cellHeight);

    int width() const { return 8; }
    int height() const { return height_; }
    const Glyph& glyph(std::uint8_t code) const { return glyphs_[code]; }

  private:
    int height_ = 0;
    std::array<Glyph, 256> glyphs_;
};

}  // namespace quorvex::window
