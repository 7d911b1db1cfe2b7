#pragma once
// The DOS kernel a DOS program runs on: program loading (.COM and MZ .EXE, the PSP, the
// environment block, memory control blocks) and the services of INT 20h, 21h and 27h, over
// the same Dos (drives, paths, files) that the shell and the interpreter use.
#include <cstdint>
#include <memory>
#include <string_view>

#include "machine/dos/kernel/program_runner.h"
#include "machine/pc/cpu/registers.h"

namespace quorvex::dos::kernel {

class Kernel {
  public:
    explicit Kernel(ProgramRunner& runner);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // Sets up DOS's own memory: the interpreter's PSP (its own parent) and environment, the
    // memory arena over conventional memory above segment 0100h. Called once before the
    // first load, with the runner's vectors in place: those of 22h, 23h and 24h found here are
    // DOS's own handlers, which the kernel serves when they are reached.
    void boot();
    // Loads the program file `path` (a DOS path) with its command tail (what followed the
    // program's name; bare words get a blank before them) as the first program
    // of the run, and sets `registers` to its entry. Throws Failure when the file cannot be
    // read (its failure code), is no program it can load (IllegalFunctionCall) or does not fit
    // in memory (OutOfMemory).
    void load(std::string_view path, std::string_view tail, pc::Registers& registers);
    // Serves the software interrupt `vector` (0x20, 0x21, 0x27, and DOS's default handlers of
    // 0x23, 0x24 and 0x00) for the running program, changing `registers` as DOS does.
    // The registers are the program's as the CPU goes on once the call returns: CS:IP the
    // return address and SS:SP above the interrupt's frame (the runner's entry stub takes the
    // frame off as IRET does). A service that starts a child or ends one sets them to where
    // the CPU goes next. Failures come back as DOS error codes; only FrontendClosed leaves.
    void interrupt(std::uint8_t vector, pc::Registers& registers);
    // Ctrl+C or Ctrl+Break was pressed while the CPU ran: met at the program's next console
    // call (any call with BREAK ON), as DOS does.
    void noteBreak();
    // A break noted and not yet met by a call of the program.
    bool breakPending() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvex::dos::kernel
