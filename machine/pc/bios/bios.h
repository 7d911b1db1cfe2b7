#pragma once
// The BIOS a DOS program calls: the timer's tick (INT 8, and the user's hook 1Ch), the
// keyboard's interrupt (9: scan codes into the buffer and the shift flags), video (INT 10h),
// equipment and memory (11h, 12h), system services of a machine without extended ones (15h),
// keyboard (16h), time (1Ah), the multiplex's "not installed" (2Fh) and the mouse driver (33h),
// over the machine's own devices, and the data area that programs read.
#include <cstdint>
#include <string>

#include "machine/pc/bios/bios_host.h"
#include "machine/pc/cpu/memory_bus.h"
#include "machine/pc/cpu/registers.h"

namespace quorvex::pc {

// A key of the keyboard buffer as INT 16h gives it: scan code high, character low.
std::uint16_t keyCode(const std::string& key);

class Bios {
  public:
    Bios(MemoryBus& bus, BiosHost& host);

    // Fills the data area for the mode in force: call once before a program starts.
    void boot();
    // Whether `vector` is one of the BIOS's.
    static bool serves(std::uint8_t vector);
    // Serves INT `vector`, changing `registers` as the BIOS does.
    void interrupt(std::uint8_t vector, Registers& registers);
    // Brings the data area up to date: ticks, cursor, keys waiting.
    void refresh();
    // The tick count is being read: a program that reads it again and again sleeps until it
    // changes.
    void ticksRead();
    // The BIOS video mode in force (3: 80x25 colour text, 7: monochrome, 13h: 256 colours).
    std::uint8_t mode() const { return mode_; }

  private:
    void timerTick(Registers& r);
    void keyboardInterrupt();
    void video(Registers& r);
    void setMode(std::uint8_t mode, bool clear);
    void setRows(int rows);
    void scroll(const Registers& r, bool up);
    void writeCharacters(const Registers& r, bool withAttribute);
    void writeString(Registers& r);
    void font(Registers& r);
    void pixel(Registers& r, bool write);
    void palette(Registers& r);
    void teletype(std::uint8_t character);
    void keyboard(Registers& r);
    void waitForKey();
    void pollIdle();
    void mouse(Registers& r);
    void time(Registers& r);
    void system(Registers& r);
    void writeCursor();
    void writeKeyboardBuffer();

    MemoryBus& bus_;
    AddressSpace& memory_;
    BiosHost& host_;
    std::uint8_t mode_ = 3;
    std::uint64_t lastEmptyPoll_ = 0;    // instructions run at the last poll that found no key
    std::uint32_t lastTicksRead_ = 0;    // the clock's count at the last read of it
    std::uint64_t lastTicksReadAt_ = 0;  // and the instructions run then
    int ticksSeen_ = 0;                  // changes of it seen by a program polling it
    std::uint32_t tickOffset_ = 0;       // what a program set the tick count to, less the clock's
    int mouseMinX_ = 0, mouseMaxX_ = 639, mouseMinY_ = 0, mouseMaxY_ = 199;
};

}  // namespace quorvex::pc
