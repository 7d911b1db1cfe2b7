#pragma once
// What the BIOS services need of the machine they run on: its devices, and the waits.
#include <cstdint>
#include <optional>

#include "machine/pc/clock.h"
#include "machine/pc/cpu/registers.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/mouse.h"
#include "machine/pc/teletype.h"
#include "machine/pc/video.h"

namespace quorvex::pc {

class BiosHost {
  public:
    virtual ~BiosHost() = default;
    virtual VideoMemory& video() = 0;
    virtual Teletype& teletype() = 0;
    virtual KeyboardBuffer& keyboard() = 0;
    virtual MouseDriver& mouse() = 0;
    virtual const Clock& clock() const = 0;
    // Sleeps until input comes or the clock reaches `untilMs` (none: no limit); throws what
    // the machine's waits throw (a close, Ctrl+C).
    virtual void waitForInput(std::optional<std::int64_t> untilMs) = 0;
    // Takes the front end's input now and then, without waiting.
    virtual void keepAlive() = 0;
    // Runs the handler of `vector` as INT does, the program's own where it hooked the vector.
    virtual void callInterrupt(std::uint8_t vector, Registers& registers) = 0;
    // Instructions the CPU has executed so far: a poll that comes after almost none is a
    // program that only waits.
    virtual std::uint64_t instructionsRun() const = 0;
};

}  // namespace quorvex::pc
