#pragma once
// The x86 CPU a DOS program runs on: the packaged libx86emu core in real mode over the memory
// bus, with what a PC without a coprocessor does around it. Software interrupts go through the
// real-mode vector table; a vector's entry stub (see interrupt_stubs.h) calls its service. The
// library's host traps (AAM 0, IDIV overflow) become INT 0; the coprocessor's instructions are
// skipped; PUSHF and POPF keep FLAGS bits 12-14, so a program's check finds a 386. Between
// instructions, while interrupts are on, a line the board's interrupt controller raised enters
// its handler.
#include <atomic>
#include <cstdint>
#include <exception>

#include "machine/pc/cpu/memory_bus.h"
#include "machine/pc/cpu/registers.h"

struct x86emu_s;

namespace quorvex::pc {

// What the CPU calls while it runs. An exception thrown here ends the run and comes out of
// Cpu::run.
class CpuServices {
  public:
    virtual ~CpuServices() = default;
    // The program reached the stub of `vector`. `registers` are the CPU's, FLAGS being those
    // the caller had (as it pushed them); what the service leaves in them is loaded back,
    // then the stub returns as IRET does, with the FLAGS left. A service that moves CS:IP
    // elsewhere (a new program's entry) is not returned from.
    virtual void serve(std::uint8_t vector, Registers& registers) = 0;
    // About every PollInstructions instructions: the time to look at the world.
    virtual void poll() = 0;
    // The program executed HLT: return when it may go on (input came, a tick passed).
    virtual void halted() = 0;
};

class Cpu {
  public:
    static constexpr std::uint64_t PollInstructions = 1u << 16;

    Cpu(MemoryBus& bus, CpuServices& services);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    Registers registers() const;
    void setRegisters(const Registers& registers);

    // Runs until stop(); an exception of a service ends it and is thrown on.
    void run();
    // Runs one instruction (a repeated string instruction to the end of its count; a stub's
    // service whole), then returns.
    void step();
    // Ends the run before the next instruction. Any thread may call it.
    void stop() { stopping_.store(true, std::memory_order_relaxed); }
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }

    // Calls the handler of `vector` through the vector table as INT does, from the current
    // CS:IP, and returns once it has returned there (IRET), or the run was stopped. For a
    // service that must run a program's own handler (INT 23h, INT 24h).
    void call(std::uint8_t vector);

    // Instructions executed so far.
    std::uint64_t instructions() const { return instructions_; }

  private:
    static int onInstruction(x86emu_s* emu);
    static unsigned onAccess(x86emu_s* emu, std::uint32_t address, std::uint32_t* value,
                             unsigned type);
    int beforeInstruction();
    bool serveStub(std::uint8_t vector);
    // A line of the interrupt controller waits and interrupts are on: enters its handler.
    bool takeInterrupt();
    bool emulateHere();
    void runOnce();
    void enterInterrupt(std::uint8_t vector, std::uint16_t returnCs, std::uint16_t returnIp);
    void divideTrapped();
    void push16(std::uint16_t value);
    std::uint16_t pop16();
    void setCs(std::uint16_t segment);

    MemoryBus& bus_;
    CpuServices& services_;
    x86emu_s* emu_;
    std::atomic<bool> stopping_{false};
    std::exception_ptr failure_;
    std::uint64_t instructions_ = 0;
    std::uint64_t nextPoll_ = PollInstructions;
    bool stepping_ = false;  // step() runs
    bool stepped_ = false;   // and the instruction has been done or handed to the library
    // While call() runs: how deep, and whether the innermost handler has returned.
    int callDepth_ = 0;
    bool callReturned_ = false;
};

}  // namespace quorvex::pc
