#pragma once
// What the DOS kernel needs from whatever runs a DOS program's machine code on the CPU: the
// program's memory, its process context (console, DOS, environment, exec of other programs),
// and a way to end the run. The kernel's services change the CPU's registers in place; the
// runner loads them back into the CPU when a service returns.
#include <cstdint>

#include "machine/dos/process.h"
#include "machine/pc/cpu/address_space.h"
#include "machine/pc/cpu/registers.h"

namespace quorvex::dos::kernel {

// How a program's run ended, as INT 21h 4Dh tells it (AH).
enum class Termination : std::uint8_t {
    Normal = 0,
    ControlC = 1,
    CriticalError = 2,
    Resident = 3,
};

class ProgramRunner {
  public:
    virtual ~ProgramRunner() = default;

    virtual pc::AddressSpace& memory() = 0;
    virtual Process& process() = 0;
    // The first program the runner started has ended with `exitCode`: the CPU stops once the
    // service that said so returns. (A child started by EXEC ends inside the kernel, which
    // returns to its parent.)
    virtual void endRun(std::uint8_t exitCode, Termination how) = 0;
    // Calls the real-mode interrupt `vector` through the program's own vector table (a handler
    // the program hooked, INT 23h or INT 24h say) and returns once that handler has returned;
    // `registers` are given to it and what it leaves is written back.
    virtual void callInterrupt(std::uint8_t vector, pc::Registers& registers) = 0;
};

}  // namespace quorvex::dos::kernel
