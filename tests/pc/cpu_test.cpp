// The CPU core's own mechanisms, apart from any BIOS or DOS: a service that calls a handler
// the program hooked and gets back what it left, and a stop from another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "machine/pc/cpu/cpu.h"
#include "machine/pc/cpu/interrupt_stubs.h"
#include "machine/pc/video.h"

namespace quorvex::testing {
namespace {

constexpr std::uint16_t Code = 0x1000;

struct Machine : pc::CpuServices {
    pc::AddressSpace memory;
    pc::VideoMemory video;
    pc::MemoryBus bus{memory, video};
    pc::Cpu cpu{bus, *this};
    std::uint16_t handlerLeft = 0;

    Machine() { pc::installStubs(memory); }
    // INT 80h calls the program's INT 23h handler, as DOS calls its Ctrl+C handler, and
    // gives the caller AX = what the handler left in BX; INT 81h ends the run.
    void serve(std::uint8_t vector, pc::Registers& r) override {
        if (vector == 0x81) {
            cpu.stop();
            return;
        }
        if (vector != 0x80) return;
        pc::Registers saved = cpu.registers();
        cpu.setRegisters(r);
        cpu.call(0x23);
        handlerLeft = cpu.registers().bx();
        cpu.setRegisters(saved);
        r.setAx(handlerLeft);
    }
    void poll() override {}
    void halted() override {}

    void start(std::string_view code) {
        memory.writeBytes(Code, 0, code);
        pc::Registers r;
        r.cs = r.ds = r.ss = Code;
        r.setSp(0xFFFE);
        cpu.setRegisters(r);
    }
};

TEST(Cpu, AServiceCallsTheProgramsHandlerAndGoesOnWithWhatItLeft) {
    Machine m;
    // handler at 0020h: mov bx,1234h; iret. Main: hook 23h; int 80h; mov dx,ax; int 81h.
    m.memory.writeBytes(Code, 0x20, std::string_view("\xBB\x34\x12\xCF", 4));
    pc::setVector(m.memory, 0x23, Code, 0x20);
    m.start(std::string_view("\xCD\x80\x89\xC2\xCD\x81", 6));
    m.cpu.run();
    EXPECT_EQ(m.handlerLeft, 0x1234);
    EXPECT_EQ(m.cpu.registers().dx(), 0x1234);      // the caller went on after its INT 80h
    EXPECT_EQ(m.cpu.registers().sp(), 0xFFFE - 6);  // INT 80h's frame gone, INT 81h's left
}

TEST(Cpu, AStopFromAnotherThreadEndsAProgramThatSpins) {
    Machine m;
    m.start(std::string_view("\xFA\xEB\xFE", 3));  // cli; jmp $
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m.cpu.stop();
    });
    m.cpu.run();
    stopper.join();
    EXPECT_EQ(m.cpu.registers().ip, 1);
}

}  // namespace
}  // namespace quorvex::testing
