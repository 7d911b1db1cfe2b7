/*
 * Hooks the emulator library through two callbacks: one sends its memory and port accesses to the
 * bus, the other runs ahead of each instruction and does some of the work itself. run(), step()
 * and call() all go through runOnce(), which re-enters the library after a host divide trap. An
 * exception raised in the instruction callback is stored, the library is left normally, and run()
 * or step() throws it on. stopping_ and stepped_ make that callback end a run, while callReturned_
 * tells run() that the handler call() entered has come back.
 */
#include "machine/pc/cpu/cpu.h"

#include <x86emu.h>

#include <utility>

#include "machine/pc/cpu/divide_trap_guard.h"
#include "machine/pc/cpu/instruction_bytes.h"
#include "machine/pc/cpu/interrupt_stubs.h"

namespace quorvex::pc {

namespace {
// Where a handler that call() entered returns to.
constexpr std::uint16_t CallReturnOffset = 0x0E00;
// F0E00h, below the first stub at F000:1000, so stubAt() never takes the return point for a stub.
constexpr std::uint32_t CallReturn = (std::uint32_t{StubSegment} << 4) + CallReturnOffset;
// FLAGS as PUSHF shows them on a 386 in real mode: bits 3, 5 and 15 clear, bit 1 set.
constexpr std::uint32_t KeptFlags = 0x7FD5;
constexpr std::uint32_t FlagsAlwaysOn = 0x0002;
constexpr std::uint32_t TrapAndInterrupt = 0x0300;
constexpr std::uint32_t InterruptEnable = 0x0200;
constexpr std::uint8_t Pushf = 0x9C, Popf = 0x9D;
// The prefixes an instruction that failed half way may have left in the decoder's state.
constexpr std::uint32_t InstructionModes =
    _MODE_SEG_DS_SS | _MODE_REPE | _MODE_REPNE | _MODE_DATA32 | _MODE_ADDR32;

Cpu& cpuOf(x86emu_t* emu) {
    return *static_cast<Cpu*>(emu->_private);
}

std::uint32_t linearIp(const x86emu_t* emu) {
    // Wraps at 1 MiB like the bus, so a different CS:IP pair naming the same byte compares equal.
    return ((std::uint32_t{emu->x86.R_CS} << 4) + emu->x86.R_IP) & (AddressSpace::Size - 1);
}

int accessBytes(unsigned type) {
    switch (type & 0xFF) {
        case X86EMU_MEMIO_16:
            return 2;
        case X86EMU_MEMIO_32:
            return 4;
        default:
            return 1;
    }
}
}  // namespace

Cpu::Cpu(MemoryBus& bus, CpuServices& services)
    : bus_(bus), services_(services), emu_(x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW)) {
    // The callbacks are static and find their object through this pointer; copying is deleted, so
    // it stays valid for the library's whole life.
    emu_->_private = this;
    x86emu_set_memio_handler(emu_, &Cpu::onAccess);
    x86emu_set_code_handler(emu_, &Cpu::onInstruction);
    emu_->x86.R_CR0 = 0;  // real mode: protection off, as a 386 starts
}

Cpu::~Cpu() {
    x86emu_done(emu_);
}

Registers Cpu::registers() const {
    const auto& x = emu_->x86;
    Registers r;
    r.eax = x.R_EAX;
    r.ebx = x.R_EBX;
    r.ecx = x.R_ECX;
    r.edx = x.R_EDX;
    r.esi = x.R_ESI;
    r.edi = x.R_EDI;
    r.ebp = x.R_EBP;
    r.esp = x.R_ESP;
    r.cs = x.R_CS;
    r.ds = x.R_DS;
    r.es = x.R_ES;
    r.ss = x.R_SS;
    r.fs = x.R_FS;
    r.gs = x.R_GS;
    r.ip = x.R_IP;
    r.flags = x.R_EFLG;
    return r;
}

void Cpu::setRegisters(const Registers& r) {
    auto& x = emu_->x86;
    x.R_EAX = r.eax;
    x.R_EBX = r.ebx;
    x.R_ECX = r.ecx;
    x.R_EDX = r.edx;
    x.R_ESI = r.esi;
    x.R_EDI = r.edi;
    x.R_EBP = r.ebp;
    x.R_ESP = r.esp;
    // Segments go through the library's setter because it keeps a base beside each selector;
    // assigning the selector alone would leave addressing on the old base.
    x86emu_set_seg_register(emu_, emu_->x86.R_CS_SEL, r.cs);
    x86emu_set_seg_register(emu_, emu_->x86.R_DS_SEL, r.ds);
    x86emu_set_seg_register(emu_, emu_->x86.R_ES_SEL, r.es);
    x86emu_set_seg_register(emu_, emu_->x86.R_SS_SEL, r.ss);
    x86emu_set_seg_register(emu_, emu_->x86.R_FS_SEL, r.fs);
    x86emu_set_seg_register(emu_, emu_->x86.R_GS_SEL, r.gs);
    x.R_EIP = r.ip;
    x.R_EFLG = r.flags | FlagsAlwaysOn;
}

void Cpu::setCs(std::uint16_t segment) {
    x86emu_set_seg_register(emu_, emu_->x86.R_CS_SEL, segment);
}

void Cpu::push16(std::uint16_t value) {
    // Only SP moves, wrapping within 64 KiB: a push at SP 0000h stores at FFFEh and leaves the
    // upper half of ESP alone.
    emu_->x86.R_SP = static_cast<std::uint16_t>(emu_->x86.R_SP - 2);
    bus_.write(AddressSpace::linear(emu_->x86.R_SS, emu_->x86.R_SP), value, 2);
}

std::uint16_t Cpu::pop16() {
    auto value = static_cast<std::uint16_t>(
        bus_.read(AddressSpace::linear(emu_->x86.R_SS, emu_->x86.R_SP), 2));
    emu_->x86.R_SP = static_cast<std::uint16_t>(emu_->x86.R_SP + 2);
    return value;
}

void Cpu::enterInterrupt(std::uint8_t vector, std::uint16_t returnCs, std::uint16_t returnIp) {
    // FLAGS are pushed before the trap and interrupt bits are cleared, so the handler's IRET
    // brings back the caller's setting.
    push16(static_cast<std::uint16_t>((emu_->x86.R_FLG & KeptFlags) | FlagsAlwaysOn));
    push16(returnCs);
    push16(returnIp);
    emu_->x86.R_FLG &= ~TrapAndInterrupt;
    // A table entry holds the offset in its low word and the segment in its high word: vector 21h
    // is read at 84h.
    std::uint32_t entry = bus_.memory().read32(std::uint32_t{vector} * 4);
    setCs(static_cast<std::uint16_t>(entry >> 16));
    emu_->x86.R_EIP = entry & 0xFFFF;
}

unsigned Cpu::onAccess(x86emu_s* emu, std::uint32_t address, std::uint32_t* value, unsigned type) {
    MemoryBus& bus = cpuOf(emu).bus_;
    int bytes = accessBytes(type);
    switch (type & ~0xFFu) {
        case X86EMU_MEMIO_R:
        case X86EMU_MEMIO_X:
            *value = bus.read(address, bytes);
            return 0;
        case X86EMU_MEMIO_W:
            bus.write(address, *value, bytes);
            return 0;
        case X86EMU_MEMIO_I:
            *value = bus.readPort(static_cast<std::uint16_t>(address), bytes);
            return 0;
        case X86EMU_MEMIO_O:
            bus.writePort(static_cast<std::uint16_t>(address), *value, bytes);
            return 0;
        default:
            return 1;
    }
}

int Cpu::onInstruction(x86emu_s* emu) {
    return cpuOf(emu).beforeInstruction();
}

// Returning 0 lets the library run the instruction at CS:IP; 1 ends x86emu_run. Work done here
// instead goes round the loop again, because CS:IP may now stand on a stub, the return point or
// another instruction needing the same checks.
int Cpu::beforeInstruction() {
    try {
        for (;;) {
            if (stopping() || (stepping_ && stepped_)) return 1;
            // Tested ahead of stubs and interrupts, so nothing is executed or entered at the
            // return point itself.
            if (callDepth_ > 0 && linearIp(emu_) == CallReturn) {
                callReturned_ = true;
                return 1;
            }
            if (auto vector = stubAt(emu_->x86.R_CS, emu_->x86.R_IP)) {
                if (serveStub(*vector)) return 1;
                stepped_ = true;
                continue;  // the instruction the service returned to
            }
            // Entering a handler does not set stepped_, so a single step that takes an interrupt
            // also does the handler's first instruction.
            if (takeInterrupt()) continue;  // the handler's first instruction
            // Instructions emulated here count as well as the library's; stub services do not. The
            // first poll comes as the count reaches 65536, before that instruction is done.
            if (++instructions_ >= nextPoll_) {
                nextPoll_ = instructions_ + PollInstructions;
                services_.poll();
                if (stopping()) return 1;
            }
            bool emulated = emulateHere();
            stepped_ = true;
            if (!emulated) {
                // Where the library starts this instruction, should it fault, though a
                // service or an instruction done here moved CS:IP after it looked.
                emu_->x86.saved_cs = emu_->x86.R_CS;
                emu_->x86.saved_eip = emu_->x86.R_EIP;
                return 0;
            }
        }
    } catch (...) {
        // The exception must not unwind through the library's C frames, so it is kept here and the
        // run is stopped in the ordinary way.
        failure_ = std::current_exception();
        stop();
        return 1;
    }
}

bool Cpu::takeInterrupt() {
    Chipset* chipset = bus_.chipset();
    if (chipset == nullptr || (emu_->x86.R_FLG & InterruptEnable) == 0 ||
        !chipset->interruptWaiting())
        return false;
    // The instruction at CS:IP has not run yet, so its own address is the one to return to.
    enterInterrupt(chipset->acknowledge(), emu_->x86.R_CS, emu_->x86.R_IP);
    return true;
}

// On entry the stack holds IP at SP, CS at SP+2 and FLAGS at SP+4. The service works on a copy of
// the registers, which is loaded back before the return address is popped, so a service that
// changes SS:SP returns through the new stack.
bool Cpu::serveStub(std::uint8_t vector) {
    Registers before = registers();
    Registers r = before;
    // The caller's FLAGS, as it pushed them before coming here.
    std::uint32_t stacked =
        bus_.read(AddressSpace::linear(r.ss, static_cast<std::uint16_t>(r.sp() + 4)), 2);
    // Entering the interrupt cleared the interrupt bit in the live FLAGS; the service has to see
    // and edit the caller's word instead.
    r.flags = (r.flags & ~0xFFFFu) | stacked;
    services_.serve(vector, r);
    if (stopping()) return true;
    bool moved = r.cs != before.cs || r.ip != before.ip;
    setRegisters(r);
    if (!moved) {
        std::uint16_t ip = pop16();
        std::uint16_t cs = pop16();
        pop16();  // the FLAGS the service has replaced
        setCs(cs);
        emu_->x86.R_EIP = ip;
    }
    return false;
}

// Does what the library would do otherwise at CS:IP; false when the instruction is the
// library's to run.
bool Cpu::emulateHere() {
    InstructionStart start = instructionAt(bus_.memory(), emu_->x86.R_CS, emu_->x86.R_IP);
    auto next = static_cast<std::uint16_t>(emu_->x86.R_IP + start.prefixes + 1);
    // For D9 06 34 12 at IP 0100h, next is 0101h and the operand takes 3 bytes, so execution goes
    // on at 0104h.
    if (isEscape(start.opcode)) {
        // No coprocessor: the instruction and its operand are passed over.
        emu_->x86.R_EIP = static_cast<std::uint16_t>(
            next + modrmLength(bus_.memory(), emu_->x86.R_CS, next, start.addressSize));
        return true;
    }
    // With a 66h prefix these opcodes are the 32-bit PUSHFD and POPFD, which the library handles.
    if (start.operandSize) return false;
    if (start.opcode == Pushf) {
        push16(static_cast<std::uint16_t>((emu_->x86.R_FLG & KeptFlags) | FlagsAlwaysOn));
        emu_->x86.R_EIP = next;
        return true;
    }
    if (start.opcode == Popf) {
        std::uint16_t value = pop16();
        // The upper half of EFLAGS survives. A popped FFFFh becomes 7FD7h: bits 3, 5 and 15 drop
        // out and bit 1 is forced on.
        emu_->x86.R_FLG = (emu_->x86.R_FLG & ~0xFFFFu) | (value & KeptFlags) | FlagsAlwaysOn;
        emu_->x86.R_EIP = next;
        return true;
    }
    return false;
}

// Reached by a jump out of the middle of x86emu_run, so the decoder's leftovers are cleared before
// the library is entered again. A handler that returns without changing the stacked address meets
// the same divide again.
void Cpu::divideTrapped() {
    // The library trapped inside the instruction: it starts again as the handler's return
    // point, as a 286 or later pushes it for a divide error.
    emu_->x86.mode &= ~InstructionModes;
    emu_->x86.intr_type = 0;  // AAM raised INT 0 itself before it divided: once is enough
    setCs(emu_->x86.saved_cs);
    emu_->x86.R_EIP = emu_->x86.saved_eip;
    enterInterrupt(0, emu_->x86.R_CS, emu_->x86.R_IP);
}

void Cpu::runOnce() {
    DivideTrapGuard guard;
    for (;;) {
        // The jump point is set afresh on each pass, since a program may trap any number of times
        // in one run. The second argument saves the signal mask, which the jump then restores.
        if (sigsetjmp(guard.buffer(), 1) == 0) {
            x86emu_run(emu_, 0);
            return;
        }
        divideTrapped();
    }
}

void Cpu::run() {
    for (;;) {
        runOnce();
        // Looked at before stopping(), because storing a failure also requests a stop and the
        // exception would otherwise be lost. The exchange empties failure_ so it is thrown once.
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        if (stopping() || callReturned_ || stepping_) return;
        // HLT makes the library return with this mode bit set. It is cleared before waiting, and
        // the next pass continues after the HLT.
        if (emu_->x86.mode & _MODE_HALTED) {
            emu_->x86.mode &= ~_MODE_HALTED;
            services_.halted();
            if (stopping()) return;
        }
    }
}

void Cpu::step() {
    stepping_ = true;
    stepped_ = false;
    try {
        // Uses runOnce() and not run(), so stepping over an HLT does not wait in halted().
        runOnce();
    } catch (...) {
        stepping_ = false;
        throw;
    }
    stepping_ = false;
    emu_->x86.mode &= ~_MODE_HALTED;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Cpu::call(std::uint8_t vector) {
    bool savedReturned = callReturned_;
    ++callDepth_;
    callReturned_ = false;
    // The handler's IRET lands on F000:0E00, where beforeInstruction() notices it. CS:IP is left
    // there afterwards; when a service made the call, serveStub() then loads its own register copy
    // over it.
    enterInterrupt(vector, StubSegment, CallReturnOffset);
    try {
        run();
    } catch (...) {
        --callDepth_;
        throw;
    }
    --callDepth_;
    // Calls nest when a handler reaches a service that calls again. Without this, the inner return
    // would look to the outer run() like its own handler's.
    callReturned_ = savedReturned;
}

}  // namespace quorvex::pc
