// A program may call any service with any registers over any memory: every call comes back,
// a failure as a DOS error code, never an exception or a fault of the kernel's.
#include <random>

#include "kernel/kernel_fixture.h"

namespace quorvex::testing {
namespace {

using HostileCallsTest = KernelTest;

// The services that wait for a key are left out: the script has none to give.
bool waitsForAKey(std::uint8_t function) {
    return function == 0x01 || function == 0x07 || function == 0x08 || function == 0x0A ||
           function == 0x0C || function == 0x3F;
}

TEST_F(HostileCallsTest, RandomRegistersAndMemoryForEveryServiceComeBack) {
    tree.directory("SUB");
    tree.file("SUB/A.TXT", "a");
    start();
    std::mt19937 random(28);
    int calls = 0;
    for (int round = 0; round < 12; ++round) {
        // Memory full of noise above the program's PSP, the chain's blocks among it.
        for (std::uint32_t at = std::uint32_t{psp} * 16 + 0x100; at < 0xA0000; at += 0x40)
            memory().write8(at + random() % 0x40, static_cast<std::uint8_t>(random()));
        for (unsigned function = 0; function < 256; ++function) {
            if (waitsForAKey(static_cast<std::uint8_t>(function)) || function == 0x00 ||
                function == 0x4C || function == 0x31)
                continue;
            ++calls;
            pc::Registers registers = entry;
            registers.eax = (function << 8) | (random() & 0xFF);
            registers.ebx = random() & 0xFFFF;
            registers.ecx = random() & 0xFFFF;
            registers.edx = random() & 0xFFFF;
            registers.esi = random() & 0xFFFF;
            registers.edi = random() & 0xFFFF;
            registers.ds = static_cast<std::uint16_t>(round % 2 ? psp : random());
            registers.es = static_cast<std::uint16_t>(random());
            ASSERT_NO_THROW(kernel->interrupt(0x21, registers)) << "function " << function;
            if (runner->ended) break;
        }
        if (runner->ended) break;
    }
    EXPECT_GT(calls, 2000) << "the program ended early";
}

}  // namespace
}  // namespace quorvex::testing
