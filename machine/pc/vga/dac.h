#pragma once
// The VGA's palette (its DAC): 256 colours of 6 bits a component, and the index registers a
// program reaches it through (3C7h to read, 3C8h to write, 3C9h the red, green and blue in
// turn).
#include <array>
#include <cstdint>

namespace quorvex::pc::vga {

struct DacColour {
    std::uint8_t red = 0;  // 0-63 each
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const DacColour&) const = default;
};

class Dac {
  public:
    Dac() { reset(); }

    // The colours a mode set loads: the sixteen text colours, a grey ramp, then hues.
    void reset();
    DacColour colour(std::uint8_t index) const { return colours_[index]; }
    void setColour(std::uint8_t index, DacColour colour);
    // The colour as 0xRRGGBB, each 6-bit component spread over 8 bits.
    std::uint32_t rgb(std::uint8_t index) const { return rgb_[index]; }

    // The ports: a write to 3C8h or 3C7h picks the colour; each access of 3C9h moves on a
    // component, and past blue to the next colour.
    void selectWrite(std::uint8_t index);
    void selectRead(std::uint8_t index);
    void writeData(std::uint8_t value);
    std::uint8_t readData();
    // 3C7h read: 3 after a read index was set, 0 after a write index.
    std::uint8_t state() const { return reading_ ? 3 : 0; }
    std::uint8_t writeIndex() const { return writeIndex_; }

  private:
    std::array<DacColour, 256> colours_{};
    std::array<std::uint32_t, 256> rgb_{};
    std::uint8_t writeIndex_ = 0, readIndex_ = 0;
    int writeComponent_ = 0, readComponent_ = 0;
    DacColour pending_{};
    bool reading_ = false;
};

}  // namespace quorvex::pc::vga
