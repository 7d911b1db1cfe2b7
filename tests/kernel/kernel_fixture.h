#pragma once
// The DOS kernel served directly, with no CPU: a test runner over a real address space and the
// machine on the script front end as the process, over a real temporary tree as C:. A test
// sets registers, puts bytes in memory, calls an interrupt and reads registers, memory, host
// files and the screen. The runner's vectors lead to entry stubs at F000:vector, as a real
// runner's do; a test hooks a vector with a C++ handler standing for the program's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/script/script_frontend.h"
#include "machine/dos/kernel/kernel.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

using dos::kernel::Kernel;
using dos::kernel::Termination;

class TestRunner final : public dos::kernel::ProgramRunner {
  public:
    static constexpr std::uint16_t StubSegment = 0xF000;

    explicit TestRunner(dos::Process& process) : process_(process) {
        for (unsigned vector = 0; vector < 256; ++vector) {
            memory_.write16(vector * 4, static_cast<std::uint16_t>(vector));
            memory_.write16(vector * 4 + 2, StubSegment);
        }
    }

    pc::AddressSpace& memory() override { return memory_; }
    dos::Process& process() override { return process_; }
    void endRun(std::uint8_t code, Termination how) override { ended = std::pair{code, how}; }
    void callInterrupt(std::uint8_t vector, pc::Registers& registers) override {
        std::uint16_t offset = memory_.read16(vector * 4u);
        std::uint16_t segment = memory_.read16(vector * 4u + 2);
        ++calls[vector];
        if (segment == StubSegment) {
            kernel->interrupt(vector, registers);
            return;
        }
        handlers.at(pc::AddressSpace::linear(segment, offset))(registers);
    }

    // A handler of the program's at segment:offset, and the vector pointed at it.
    void hook(std::uint8_t vector, std::function<void(pc::Registers&)> handler) {
        std::uint16_t segment = 0x9000, offset = vector;
        memory_.write16(vector * 4u, offset);
        memory_.write16(vector * 4u + 2, segment);
        handlers[pc::AddressSpace::linear(segment, offset)] = std::move(handler);
    }

    Kernel* kernel = nullptr;
    std::optional<std::pair<std::uint8_t, Termination>> ended;
    std::map<std::uint8_t, int> calls;  // callInterrupt's, by vector

  private:
    pc::AddressSpace memory_;
    dos::Process& process_;
    std::map<std::uint32_t, std::function<void(pc::Registers&)>> handlers;
};

// Standard output kept by a test, as the interpreter's redirection to a file keeps it.
class KeptOutput final : public OutputSink {
  public:
    void write(std::string_view text) override { text_ += text; }
    std::string text_;
};

// The DOS error a call failed with (carry set), or 0 when it succeeded.
inline int errorOf(const pc::Registers& registers) {
    return registers.carry() ? registers.ax() : 0;
}

class KernelTest : public ::testing::Test {
  protected:
    static constexpr std::uint16_t Scratch = 0x1000;  // in the program's own segment

    KernelTest() : programs(dos::ProgramTable(standInPrograms())) { makeMachine(); }

    void makeMachine() {
        machine = std::make_unique<Machine>(script, driveConfig(), programs);
        machine->dos().setCurrentDrive(dos::DriveC);
        machine->video().setMode(pc::VideoMode::Text80x25);
        bootKernel();
    }
    // A fresh kernel on the same machine: a new run.
    void bootKernel() {
        kernel.reset();
        runner = std::make_unique<TestRunner>(*machine);
        kernel = std::make_unique<Kernel>(*runner);
        runner->kernel = kernel.get();
        kernel->boot();
    }

    virtual dos::DriveConfig driveConfig() { return dos::defaultDriveConfig(tree.root()); }

    pc::AddressSpace& memory() { return runner->memory(); }

    // The program C:\PROG.COM (a RET unless told) loaded as the run's first program.
    void start(std::string_view tail = "", std::string_view bytes = "\xC3") {
        tree.file("PROG.COM", bytes);
        kernel->load("C:\\PROG.COM", tail, entry);
        psp = entry.cs;
    }

    // INT 21h with AX and what `setup` sets, from the program's entry registers.
    pc::Registers dos(std::uint16_t ax, const std::function<void(pc::Registers&)>& setup = {}) {
        pc::Registers registers = entry;
        registers.setAx(ax);
        if (setup) setup(registers);
        kernel->interrupt(0x21, registers);
        return registers;
    }
    // A text in the program's segment (ending in 0 unless told), its offset.
    std::uint16_t put(std::string_view text, std::uint16_t offset = Scratch, bool zero = true) {
        memory().writeBytes(psp, offset, text);
        if (zero) memory().write8(psp, offset + static_cast<std::uint32_t>(text.size()), 0);
        return offset;
    }
    std::string bytesAt(std::uint32_t offset, std::size_t count) {
        return memory().readBytes(psp, offset, count);
    }
    // 3Dh/3Ch and the like, with DS:DX at a name.
    pc::Registers named(std::uint16_t ax, std::string_view name, std::uint16_t cx = 0) {
        std::uint16_t at = put(name);
        return dos(ax, [&](pc::Registers& r) {
            r.setDx(at);
            r.setCx(cx);
        });
    }
    std::uint16_t create(std::string_view name) {
        pc::Registers made = named(0x3C00, name);
        EXPECT_EQ(errorOf(made), 0) << name;
        return made.ax();
    }
    pc::Registers write(std::uint16_t handle, std::string_view bytes) {
        std::uint16_t at = put(bytes, Scratch + 0x200, false);
        return dos(0x4000, [&](pc::Registers& r) {
            r.setBx(handle);
            r.setCx(static_cast<std::uint16_t>(bytes.size()));
            r.setDx(at);
        });
    }
    std::string read(std::uint16_t handle, std::uint16_t count) {
        pc::Registers done = dos(0x3F00, [&](pc::Registers& r) {
            r.setBx(handle);
            r.setCx(count);
            r.setDx(Scratch + 0x400);
        });
        EXPECT_FALSE(done.carry()) << "read failed: " << done.ax();
        return bytesAt(Scratch + 0x400, done.ax());
    }
    void close(std::uint16_t handle) {
        EXPECT_FALSE(dos(0x3E00, [&](pc::Registers& r) { r.setBx(handle); }).carry());
    }

    std::string screen() { return screenDump(machine->video()); }
    bool shows(std::string_view text) { return screen().find(text) != std::string::npos; }

    TempTree tree;
    ScriptFrontend script;
    dos::ProgramTable programs;
    std::unique_ptr<Machine> machine;
    std::unique_ptr<TestRunner> runner;
    std::unique_ptr<Kernel> kernel;
    pc::Registers entry;
    std::uint16_t psp = 0;
};

}  // namespace quorvex::testing
