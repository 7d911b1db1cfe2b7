// A program file as anyone may hand it over, .COM or MZ (any header: sizes, relocations and
// allocations that claim anything): it loads or is refused with a failure, and once loaded the
// memory control blocks still chain up to the end of conventional memory, and the program can
// ask for memory and end as it likes.
#include <cstdint>
#include <fstream>
#include <string>

#include "frontends/script/script_frontend.h"
#include "fuzz_checks.h"
#include "machine/dos/kernel/kernel.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/temp_tree.h"

namespace {

using namespace quorvex;
using quorvex::fuzz::require;

class FuzzRunner final : public dos::kernel::ProgramRunner {
  public:
    explicit FuzzRunner(dos::Process& process) : process_(process) {}
    pc::AddressSpace& memory() override { return memory_; }
    dos::Process& process() override { return process_; }
    void endRun(std::uint8_t, dos::kernel::Termination) override { ended = true; }
    void callInterrupt(std::uint8_t, pc::Registers&) override {}
    bool ended = false;

  private:
    pc::AddressSpace memory_;
    dos::Process& process_;
};

struct World {
    testing::TempTree tree;
    ScriptFrontend script;
    Machine machine{script, dos::defaultDriveConfig(tree.root()), standInPrograms()};
    World() { machine.dos().setCurrentDrive(dos::DriveC); }
};

World& world() {
    static World instance;
    return instance;
}

// The chain from the first block: each "M" or "Z", the last ending at A000h.
void requireChain(const pc::AddressSpace& memory) {
    std::uint32_t control = 0x0100;
    for (int count = 0; count < 1000; ++count) {
        std::uint8_t kind = memory.read8(static_cast<std::uint16_t>(control), 0);
        require(kind == 'M' || kind == 'Z', "every block has its control block");
        control += 1u + memory.read16(static_cast<std::uint16_t>(control), 3);
        if (kind == 'Z') {
            require(control == 0xA000, "the last block ends at the end of conventional memory");
            return;
        }
        require(control < 0xA000, "the blocks stay in conventional memory");
    }
    require(false, "the chain ends");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& here = world();
    {
        std::ofstream out(here.tree.root() / "PROG.EXE", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FuzzRunner runner(here.machine);
    dos::kernel::Kernel kernel(runner);
    kernel.boot();
    pc::Registers entry;
    try {
        kernel.load("C:\\PROG.EXE", " A:ONE B:TWO", entry);
    } catch (const Failure&) {
        return 0;  // refused: too large for memory, or a file that cannot be read
    }
    requireChain(runner.memory());
    std::uint16_t psp = entry.ds;
    require(runner.memory().read16(psp, 0) == 0x20CD, "the PSP starts with INT 20h");
    for (std::uint16_t ax : {0x4A00, 0x4800, 0x4C00}) {
        pc::Registers registers = entry;
        registers.setAx(ax);
        registers.es = psp;
        registers.setBx(ax == 0x4A00 ? 0x0100 : 0xFFFF);
        kernel.interrupt(0x21, registers);
        if (ax != 0x4C00) requireChain(runner.memory());
    }
    require(runner.ended, "4Ch ends the program");
    return 0;
}
