/*
 * Each palette entry is kept twice, as 6-bit components and as packed 8-bit RGB, and setColour
 * writes both so that they stay in step. Port writes gather three components in pending_ before an
 * entry changes, while port reads take them straight from the stored entry. Reading and writing
 * have separate indexes and component counters, and an index passes from 255 to 0 as a byte.
 */
#include "machine/pc/vga/dac.h"

#include <algorithm>

namespace quorvex::pc::vga {

namespace {
std::uint8_t component(const DacColour& colour, int which) {
    return which == 0 ? colour.red : which == 1 ? colour.green : colour.blue;
}

// Repeating the top two bits at the bottom stretches the range fully: 63 becomes 255 rather than
// 252, and 42 becomes 170.
std::uint32_t spread(std::uint8_t value) {
    return static_cast<std::uint32_t>((value << 2) | (value >> 4));
}

// One of the 24 hues around the colour wheel, from `low` to `high` in each component.
DacColour hue(int step, std::uint8_t low, std::uint8_t high) {
    // Six parts of four steps, with one component ramping in each. Step 5 from 0 to 63 is part 1,
    // within 1: red falls to 63 - 15 = 48, giving {48, 63, 0}.
    int part = step / 4, within = step % 4;
    auto ramp = [&](bool up) {
        int span = high - low;
        return static_cast<std::uint8_t>(up ? low + span * within / 4 : high - span * within / 4);
    };
    switch (part) {
        case 0:
            return {high, ramp(true), low};  // red to yellow
        case 1:
            return {ramp(false), high, low};  // yellow to green
        case 2:
            return {low, high, ramp(true)};  // green to cyan
        case 3:
            return {low, ramp(false), high};  // cyan to blue
        case 4:
            return {ramp(true), low, high};  // blue to magenta
        default:
            return {high, low, ramp(false)};  // magenta to red
    }
}
}  // namespace

void Dac::reset() {
    static constexpr std::uint8_t Text[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i)
        setColour(static_cast<std::uint8_t>(i), {Text[i][0], Text[i][1], Text[i][2]});
    for (int i = 0; i < 16; ++i) {
        auto grey = static_cast<std::uint8_t>(i * 63 / 15);
        setColour(static_cast<std::uint8_t>(16 + i), {grey, grey, grey});
    }
    // Three brightnesses, each strong, paler and palest: 9 rings of 24 hues.
    static constexpr std::uint8_t Rings[9][2] = {{0, 63},  {31, 63}, {45, 63}, {0, 28}, {14, 28},
                                                 {20, 28}, {0, 16},  {8, 16},  {11, 16}};
    int index = 32;
    for (const auto& ring : Rings)
        for (int step = 0; step < 24; ++step)
            setColour(static_cast<std::uint8_t>(index++), hue(step, ring[0], ring[1]));
    // The rings end at 247, so the last eight entries, 248-255, are black.
    for (; index < 256; ++index) setColour(static_cast<std::uint8_t>(index), {});
    writeIndex_ = readIndex_ = 0;
    writeComponent_ = readComponent_ = 0;
    reading_ = false;
}

void Dac::setColour(std::uint8_t index, DacColour colour) {
    // Without the mask, a component above 63 would spread past 8 bits and spill into its neighbour
    // in the packed value.
    colour.red &= 63;
    colour.green &= 63;
    colour.blue &= 63;
    colours_[index] = colour;
    rgb_[index] = (spread(colour.red) << 16) | (spread(colour.green) << 8) | spread(colour.blue);
}

void Dac::selectWrite(std::uint8_t index) {
    writeIndex_ = index;
    writeComponent_ = 0;
    reading_ = false;
}

void Dac::selectRead(std::uint8_t index) {
    readIndex_ = index;
    readComponent_ = 0;
    reading_ = true;
}

void Dac::writeData(std::uint8_t value) {
    value &= 63;
    if (writeComponent_ == 0) pending_.red = value;
    if (writeComponent_ == 1) pending_.green = value;
    if (writeComponent_ == 2) pending_.blue = value;
    // The entry changes only once blue is in; selecting an index earlier abandons the partial
    // colour.
    if (++writeComponent_ < 3) return;
    writeComponent_ = 0;
    setColour(writeIndex_++, pending_);
}

std::uint8_t Dac::readData() {
    std::uint8_t value = component(colours_[readIndex_], readComponent_);
    if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;
    }
    return value;
}

}  // namespace quorvex::pc::vga
