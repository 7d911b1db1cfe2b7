#pragma once
// The BIOS teletype: how outside programs (the interpreter and its programs) write.
// A character goes at the cursor; after column 80 the cursor wraps at once; at the bottom the
// whole screen scrolls, the last row included. BEL beeps, BS moves left without erasing,
// CR goes to column 1, LF goes down one row keeping the column.
#include <cstdint>
#include <functional>
#include <string_view>

#include "machine/pc/video.h"

namespace quorvex::pc {

class Teletype {
  public:
    explicit Teletype(VideoMemory& video) : video_(video) {}

    void write(char character);
    void write(std::string_view text);
    // Colour of the characters written (the interpreter's light grey by default).
    void setColour(std::uint8_t colour) { colour_ = colour; }
    std::uint8_t colour() const { return colour_; }
    // While on, a character written keeps the attribute of the cell it goes to, as the BIOS
    // teletype does in a text mode (a DOS program's output keeps the colours it painted).
    void setKeepsAttributes(bool on) { keepsAttributes_ = on; }
    bool keepsAttributes() const { return keepsAttributes_; }
    // Called for BEL.
    void onBell(std::function<void()> bell) { bell_ = std::move(bell); }

  private:
    VideoMemory& video_;
    std::uint8_t colour_ = 7;
    bool keepsAttributes_ = false;
    std::function<void()> bell_;
};

}  // namespace quorvex::pc
