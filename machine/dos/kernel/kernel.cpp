// A first kernel: .COM files at PSP:0100 and the console output and exit services, enough for
// a program to print and end. The full kernel replaces this.
#include "machine/dos/kernel/kernel.h"

#include <string>

#include "machine/dos/dos.h"
#include "machine/failure.h"

namespace quorvex::dos::kernel {

namespace {
constexpr std::uint16_t FirstPsp = 0x0800;
constexpr std::size_t MostComBytes = 0xFF00;
}  // namespace

struct Kernel::State {
    explicit State(ProgramRunner& r) : runner(r) {}
    ProgramRunner& runner;
};

Kernel::Kernel(ProgramRunner& runner) : state_(std::make_unique<State>(runner)) {}
Kernel::~Kernel() = default;

void Kernel::boot() {}

void Kernel::load(std::string_view path, std::string_view tail, pc::Registers& registers) {
    Process& process = state_->runner.process();
    File file = process.dos().openFile(path, OpenMode::Read);
    std::string image = file.read(MostComBytes + 1);
    if (image.size() > MostComBytes) throw Failure(FailureCode::IllegalFunctionCall);
    pc::AddressSpace& memory = state_->runner.memory();
    memory.write8(FirstPsp, 0, 0xCD);
    memory.write8(FirstPsp, 1, 0x20);
    std::string commandTail(tail.substr(0, 126));
    memory.write8(FirstPsp, 0x80, static_cast<std::uint8_t>(commandTail.size()));
    memory.writeBytes(FirstPsp, 0x81, commandTail + "\r");
    memory.writeBytes(FirstPsp, 0x100, image);
    registers = pc::Registers{};
    registers.cs = registers.ds = registers.es = registers.ss = FirstPsp;
    registers.ip = 0x100;
    registers.setSp(0xFFFE);
    memory.write16(FirstPsp, 0xFFFE, 0);
}

void Kernel::interrupt(std::uint8_t vector, pc::Registers& registers) {
    ProgramRunner& runner = state_->runner;
    if (vector == 0x20) {
        runner.endRun(0, Termination::Normal);
        return;
    }
    if (vector != 0x21) return;
    switch (registers.ah()) {
        case 0x02:
            runner.process().writeOutput(std::string(1, static_cast<char>(registers.dl())));
            break;
        case 0x09:
            runner.process().writeOutput(
                runner.memory().readString(registers.ds, registers.dx(), '$'));
            break;
        case 0x4C:
            runner.endRun(registers.al(), Termination::Normal);
            break;
        default:
            registers.setAx(0x0001);
            registers.setCarry(true);
            break;
    }
}

}  // namespace quorvex::dos::kernel
