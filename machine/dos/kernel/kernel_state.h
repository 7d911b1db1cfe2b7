#pragma once
// What the kernel keeps for the run: the arena, the open files, the running program and the
// parents waiting for it, the DTA, the last error, and the console's and Ctrl+C's state. Each
// group of services works on this.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/kernel/dos_error.h"
#include "machine/dos/kernel/file_table.h"
#include "machine/dos/kernel/memory_arena.h"
#include "machine/dos/kernel/program_runner.h"
#include "machine/dos/kernel/psp.h"
#include "machine/dos/kernel/searches.h"

namespace quorvex::dos::kernel {

// A parent waiting for its child (EXEC): its registers as at the call, where the CPU goes on
// once the child ends.
struct WaitingParent {
    pc::Registers registers;
    std::uint16_t psp = 0;
    FarPointer dta;
};

// An end asked for inside a handler the kernel called (INT 23h, INT 24h): done once the
// handler has returned.
struct PendingEnd {
    std::uint8_t code = 0;
    Termination how = Termination::Normal;
};

enum class DiskAccess { Reading, Writing };

struct KernelState {
    explicit KernelState(ProgramRunner& r) : runner(r), memory(r.memory()), arena(r.memory()) {}

    Process& process() { return runner.process(); }
    Dos& dos() { return runner.process().dos(); }

    ProgramRunner& runner;
    pc::AddressSpace& memory;
    MemoryArena arena;
    FileTable files;
    Searches searches;

    std::uint16_t dosSegment = 0;      // DOS's own tables and code
    std::uint16_t interpreterPsp = 0;  // the interpreter's PSP: its own parent
    std::uint16_t currentPsp = 0;
    FarPointer dta;
    std::vector<WaitingParent> parents;  // innermost last
    // INT 22h, 23h and 24h as the runner set them: DOS's own handlers.
    std::array<FarPointer, 3> dosVectors{};

    std::uint8_t childCode = 0;  // what 4Dh gives: the last child's exit code and how it ended
    Termination childHow = Termination::Normal;
    DosError lastError = DosError::None;

    bool breakChecking = false;  // BREAK ON: Ctrl+C looked for at every call
    bool verifying = false;
    bool breakPending = false;            // Ctrl+C seen, not yet acted on
    std::optional<char> pendingScanCode;  // an extended key's second byte for 01h/06h-08h
    std::string consoleLine;              // what a cooked read of the console left over
    int handlerDepth = 0;                 // handlers the kernel called, still running
    std::optional<PendingEnd> pendingEnd;
    std::optional<int> accessDrive;  // the drive of the call in progress, for INT 24h
    DiskAccess access = DiskAccess::Reading;
    int emptyPolls = 0;  // key checks in a row that found none

    std::int64_t dayOffset = 0;  // 2Bh's date against the host's
    double secondsOffset = 0;    // 2Dh's time against the clock's
    std::uint8_t switchChar = '/';
};

}  // namespace quorvex::dos::kernel
