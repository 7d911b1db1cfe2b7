/*
 * Routes port accesses to the palette and the retrace status. Data writes go through changeDac so
 * that they count as a change to show, while index writes go to the registers without one. Other
 * ports read as 0xFF and ignore writes.
 */
#include "machine/pc/vga/vga_ports.h"

#include "machine/pc/video.h"

namespace quorvex::pc::vga {

namespace {
constexpr std::uint16_t DacState = 0x3C7, DacReadIndex = 0x3C7, DacWriteIndex = 0x3C8,
                        DacData = 0x3C9, ColourStatus = 0x3DA, MonoStatus = 0x3BA;
}  // namespace

std::uint8_t VgaPorts::read(std::uint16_t port) {
    switch (port) {
        case DacState:
            return video_.dac().state();
        case DacWriteIndex:
            return video_.dac().writeIndex();
        case DacData:
            return video_.dacRegisters().readData();
        case ColourStatus:
        case MonoStatus:
            return retrace_.read();
        default:
            return 0xFF;
    }
}

void VgaPorts::write(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case DacReadIndex:
            video_.dacRegisters().selectRead(value);
            return;
        case DacWriteIndex:
            video_.dacRegisters().selectWrite(value);
            return;
        case DacData:
            // Each byte counts as a change, though the entry takes its new colour only with the
            // third.
            video_.changeDac([&](Dac& dac) { dac.writeData(value); });
            return;
        default:
            return;
    }
}

}  // namespace quorvex::pc::vga
