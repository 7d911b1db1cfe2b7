// Memory blocks (48h, 49h, 4Ah) and the way they are picked (58h), over the arena's chain. A
// request that cannot be met tells in BX what could be (the dispatcher sets it).
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

void allocate(KernelState& state, pc::Registers& registers) {
    registers.setAx(state.arena.allocate(registers.bx(), state.currentPsp));
}

void release(KernelState& state, pc::Registers& registers) {
    state.arena.release(registers.es);
}

void resize(KernelState& state, pc::Registers& registers) {
    state.arena.resize(registers.es, registers.bx());
    // A program that resizes its own block moves the end its PSP tells.
    if (registers.es == state.currentPsp)
        state.memory.write16(state.currentPsp, psp::EndSegment,
                             static_cast<std::uint16_t>(state.currentPsp + registers.bx()));
}

void strategy(KernelState& state, pc::Registers& registers) {
    switch (registers.al()) {
        case 0x00:
            registers.setAx(static_cast<std::uint16_t>(state.arena.strategy));
            return;
        case 0x01:
            if (registers.bl() > 2) throw DosFailure{DosError::InvalidFunction};
            state.arena.strategy = static_cast<FitStrategy>(registers.bl());
            return;
        case 0x02:
            registers.setAl(0);
            return;  // no upper memory
        case 0x03:
            if (registers.bx() != 0) throw DosFailure{DosError::InvalidFunction};
            return;
        default:
            throw DosFailure{DosError::InvalidFunction};
    }
}

}  // namespace

void addMemoryServices(ServiceTable& table) {
    table[0x48] = allocate;
    table[0x49] = release;
    table[0x4A] = resize;
    table[0x58] = strategy;
}

}  // namespace quorvex::dos::kernel
