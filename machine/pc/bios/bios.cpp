#include "machine/pc/bios/bios.h"

#include <ctime>

#include "machine/pc/bios/bios_data_area.h"
#include "machine/pc/keyboard_controller/scan_codes.h"

namespace quorvex::pc {

namespace {
constexpr std::uint16_t EquipmentWord = 0x0021;  // a diskette drive, 80x25 colour, no coprocessor
constexpr std::uint16_t ConventionalKb = 640;
constexpr std::uint8_t Unsupported = 0x86;

std::uint8_t bcd(int value) {
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

void refreshTicks(void* bios) {
    static_cast<Bios*>(bios)->ticksRead();
}

// A program that reads the tick count again within this many instructions polls it; once it
// has polled through this many changes, it only waits, and sleeps until the next. (A delay
// loop calibrates itself over one tick, from one change to the next, at full speed.)
constexpr std::uint64_t TickPollInstructions = 4096;
constexpr int WaitingTicks = 3;
}  // namespace

Bios::Bios(MemoryBus& bus, BiosHost& host) : bus_(bus), memory_(bus.memory()), host_(host) {
    bus_.onTicksRead(&refreshTicks, this);
}

void Bios::boot() {
    memory_.write16(bda::Equipment, EquipmentWord);
    memory_.write16(bda::MemoryKb, ConventionalKb);
    memory_.write16(bda::CrtcPort, 0x3D4);
    memory_.write16(bda::KeyboardHead, bda::KeyboardBufferStart);
    memory_.write16(bda::KeyboardTail, bda::KeyboardBufferStart);
    setRows(host_.video().rows());
    refresh();
}

bool Bios::serves(std::uint8_t vector) {
    switch (vector) {
        case 0x08:
        case 0x09:
        case 0x1C:
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x15:
        case 0x16:
        case 0x1A:
        case 0x2F:
        case 0x33:
            return true;
        default:
            return false;
    }
}

void Bios::interrupt(std::uint8_t vector, Registers& r) {
    refresh();
    switch (vector) {
        case 0x08:
            timerTick(r);
            break;
        case 0x09:
            keyboardInterrupt();
            break;
        case 0x10:
            video(r);
            break;
        case 0x11:
            r.setAx(memory_.read16(bda::Equipment));
            break;
        case 0x12:
            r.setAx(memory_.read16(bda::MemoryKb));
            break;
        case 0x15:
            system(r);
            break;
        case 0x16:
            keyboard(r);
            break;
        case 0x1A:
            time(r);
            break;
        case 0x33:
            mouse(r);
            break;
        default:
            break;  // 2Fh: nothing is installed, AL stays 0
    }
    refresh();
}

void Bios::timerTick(Registers& r) {
    // The tick count is the clock's (see refresh), so it stays right whatever rate a program
    // sets the timer to; the user's hook comes next, then the end of the interrupt.
    Registers hook = r;
    host_.callInterrupt(0x1C, hook);
    if (Chipset* chipset = bus_.chipset()) chipset->endOfInterrupt();
}

void Bios::keyboardInterrupt() {
    Chipset* chipset = bus_.chipset();
    if (chipset == nullptr) return;
    KeyboardController& port = chipset->keyboard();
    std::uint8_t code = port.readData();
    // The shift keys' bits: right and left shift, Ctrl, Alt.
    std::uint8_t bit = 0;
    switch (code & ~scan_code::Break) {
        case scan_code::RightShift:
            bit = 0x01;
            break;
        case scan_code::LeftShift:
            bit = 0x02;
            break;
        case scan_code::Control:
            bit = 0x04;
            break;
        case scan_code::Alt:
            bit = 0x08;
            break;
        default:
            break;
    }
    std::uint8_t flags = memory_.read8(bda::KeyboardFlags);
    if (bit != 0)
        memory_.write8(bda::KeyboardFlags, (code & scan_code::Break) ? flags & ~bit : flags | bit);
    else if ((code & scan_code::Break) == 0 && port.keyMade())
        host_.keyboard().pushHandled(*port.keyMade());
    chipset->endOfInterrupt();
}

void Bios::ticksRead() {
    std::uint64_t at = host_.instructionsRun();
    double seconds = host_.clock().secondsSinceMidnight();
    std::uint32_t ticks = bda::ticksAt(seconds);
    if (at == lastTicksReadAt_) return;  // the next byte of the same read
    bool polling = at - lastTicksReadAt_ < TickPollInstructions;
    if (!polling) {
        ticksSeen_ = 0;
    } else if (ticks != lastTicksRead_) {
        ++ticksSeen_;
    } else if (ticksSeen_ >= WaitingTicks) {
        // Past the ticks a delay loop counts itself against: a program that only waits.
        double next = (ticks + 1) * 86400.0 / bda::TicksPerDay;
        bus_.idleWait(static_cast<std::int64_t>((next - seconds) * 1e6) + 1000);
        ticks = bda::ticksAt(host_.clock().secondsSinceMidnight());
    }
    refresh();
    lastTicksRead_ = ticks;
    lastTicksReadAt_ = host_.instructionsRun();
}

void Bios::refresh() {
    std::uint32_t ticks = bda::ticksAt(host_.clock().secondsSinceMidnight());
    memory_.write32(bda::Ticks, (ticks + tickOffset_) % bda::TicksPerDay);
    writeCursor();
    writeKeyboardBuffer();
}

void Bios::writeKeyboardBuffer() {
    // The first keys waiting (as many as its 16 words hold, one always free), as a program
    // that looks at the buffer itself sees them.
    KeyboardBuffer& keys = host_.keyboard();
    std::uint16_t tail = bda::KeyboardBufferStart;
    for (std::size_t i = 0; i < keys.size() && tail + 2 < bda::KeyboardBufferEnd; ++i) {
        memory_.write16(bda::Base + tail, keyCode(keys.at(i)));
        tail = static_cast<std::uint16_t>(tail + 2);
    }
    memory_.write16(bda::KeyboardHead, bda::KeyboardBufferStart);
    memory_.write16(bda::KeyboardTail, tail);
}

void Bios::system(Registers& r) {
    switch (r.ah()) {
        case 0x88:  // no extended memory
            r.setAx(0);
            r.setCarry(false);
            return;
        case 0x4F:  // the keyboard intercept: the key goes on as it is
            r.setCarry(true);
            return;
        case 0x86: {  // wait CX:DX microseconds, input or not
            std::int64_t microseconds = std::int64_t{r.cx()} << 16 | r.dx();
            std::int64_t until = host_.clock().milliseconds() + microseconds / 1000;
            while (host_.clock().milliseconds() < until) {
                host_.waitForInput(until);
                host_.keepAlive();
                if (!host_.keyboard().empty()) break;  // a key: the program looks at it
            }
            r.setCarry(false);
            return;
        }
        default:
            r.setAh(Unsupported);
            r.setCarry(true);
            return;
    }
}

void Bios::time(Registers& r) {
    switch (r.ah()) {
        case 0x00: {
            std::uint32_t ticks = memory_.read32(bda::Ticks);
            r.setCx(static_cast<std::uint16_t>(ticks >> 16));
            r.setDx(static_cast<std::uint16_t>(ticks));
            r.setAl(memory_.read8(bda::Midnight));
            memory_.write8(bda::Midnight, 0);
            return;
        }
        case 0x01: {
            std::uint32_t wanted = (std::uint32_t{r.cx()} << 16 | r.dx()) % bda::TicksPerDay;
            std::uint32_t now = bda::ticksAt(host_.clock().secondsSinceMidnight());
            tickOffset_ = (wanted + bda::TicksPerDay - now) % bda::TicksPerDay;
            refresh();
            return;
        }
        case 0x02: {
            auto seconds = static_cast<int>(host_.clock().secondsSinceMidnight());
            r.setCh(bcd(seconds / 3600));
            r.setCl(bcd(seconds / 60 % 60));
            r.setDh(bcd(seconds % 60));
            r.setDl(0);
            r.setCarry(false);
            return;
        }
        case 0x04: {
            std::time_t now = std::time(nullptr);
            std::tm parts{};
            localtime_r(&now, &parts);
            int year = parts.tm_year + 1900;
            r.setCh(bcd(year / 100));
            r.setCl(bcd(year % 100));
            r.setDh(bcd(parts.tm_mon + 1));
            r.setDl(bcd(parts.tm_mday));
            r.setCarry(false);
            return;
        }
        default:
            r.setCarry(true);  // the clock is the host's: it is not set from here
            return;
    }
}

}  // namespace quorvex::pc
