#pragma once
// Runs a DOS program's machine code: the CPU over a fresh 1 MiB address space, the BIOS, and
// the DOS kernel over the process's own DOS, console, keys and screen. Every vector of the
// table starts at an entry stub of the machine's own that calls its service (the BIOS, or the
// kernel for 20h, 21h, 27h and DOS's default 00h, 23h and 24h); a vector the program hooked
// runs the program's code. A fault of the program or of the CPU ends the program with one
// line and never what started it.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "machine/dos/kernel/kernel.h"
#include "machine/dos/kernel/program_runner.h"
#include "machine/dos/process.h"
#include "machine/pc/bios/bios.h"
#include "machine/pc/bios/bios_host.h"
#include "machine/pc/cpu/cpu.h"
#include "machine/pc/cpu/memory_bus.h"
#include "machine/pc/timer/speaker_output.h"

namespace quorvex::dos {

class DosRunner final : public kernel::ProgramRunner,
                        private pc::CpuServices,
                        private pc::BiosHost {
  public:
    explicit DosRunner(Process& process);
    ~DosRunner() override;
    DosRunner(const DosRunner&) = delete;
    DosRunner& operator=(const DosRunner&) = delete;

    // Runs the program file `path` (a DOS path) with its command tail to its end and gives
    // its exit code. Ctrl+C or Ctrl+Break that the program did not take ends it with "^C"; a
    // closed front end comes out as FrontendClosed, the file's failure as Failure.
    int run(std::string_view path, std::string_view tail);
    // A program still running after this many instructions is stopped with a line that says
    // so (none: no limit). For tests and the fuzz targets.
    void limitInstructions(std::optional<std::uint64_t> most) { mostInstructions_ = most; }

    // What the kernel asks of the runner.
    pc::AddressSpace& memory() override { return memory_; }
    Process& process() override { return process_; }
    void endRun(std::uint8_t exitCode, kernel::Termination how) override;
    void callInterrupt(std::uint8_t vector, pc::Registers& registers) override;

    // How the last run ended.
    kernel::Termination termination() const { return termination_; }

  private:
    // The CPU's calls.
    void serve(std::uint8_t vector, pc::Registers& registers) override;
    void poll() override;
    void halted() override;
    // The BIOS's view of the process.
    pc::VideoMemory& video() override { return process_.video(); }
    pc::Teletype& teletype() override { return process_.teletype(); }
    pc::KeyboardBuffer& keyboard() override { return process_.keyboard(); }
    pc::MouseDriver& mouse() override { return process_.mouse(); }
    const pc::Clock& clock() const override { return process_.clock(); }
    void waitForInput(std::optional<std::int64_t> untilMs) override;
    void keepAlive() override;
    std::uint64_t instructionsRun() const override { return cpu_.instructions(); }

    // Ends the program for a fault of the machine, with the line `what` and where it was.
    void fault(std::string_view what, std::uint16_t segment, std::uint16_t offset);
    void invalidOpcode(const pc::Registers& registers);
    // Keys typed go to the keyboard's port as scan codes while a program has its interrupt.
    void feedKeyboard();
    // What the program gives the speaker goes to the front end as tones.
    void driveSpeaker();
    // Keeps the front end alive. Ctrl+C or Ctrl+Break is handed to the kernel, which meets it
    // at the program's next call; a program that makes none for a while after it is stopped
    // (Interrupted).
    void keepAliveNotingBreaks();
    // Holds the program to the process's speed: sleeps while it is ahead of it.
    void pace();
    // A program that only waits at a port sleeps here, from inside the CPU's memory access:
    // what the wait throws (a close, Ctrl+C) stops the CPU and is thrown once it has.
    static void idleWait(void* runner, std::int64_t microseconds);

    Process& process_;
    pc::AddressSpace memory_;
    pc::Chipset chipset_;
    pc::MemoryBus bus_;
    pc::Cpu cpu_;
    pc::Bios bios_;
    kernel::Kernel kernel_;
    pc::SpeakerOutput speaker_;
    std::int64_t paceStartMs_ = 0;
    std::uint64_t paceInstructions_ = 0;
    std::exception_ptr deferred_;
    std::optional<std::uint64_t> mostInstructions_;
    // Where a break still waiting for the program's next DOS call was noted (or last seen).
    struct NotedBreak {
        std::int64_t atMs;
        std::uint64_t atInstruction;
    };
    std::optional<NotedBreak> notedBreak_;
    std::uint8_t exitCode_ = 0;
    kernel::Termination termination_ = kernel::Termination::Normal;
};

}  // namespace quorvex::dos
