// The DOS kernel's services as a DOS program calls them, with no CPU between (the CPU's own
// cost is the runner's benchmark): the cost of one INT 21h call (30h, and 40h of one byte to
// NUL), and 1 MiB written by 40h in pieces of 512 bytes, as a C runtime's buffer writes it, to
// a host file, against dd writing the same in the same pieces. Each of ours is a process of its
// own, timed from its start to its end with its peak memory, as dd is.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "machine/dos/drive_config.h"
#include "machine/dos/kernel/kernel.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support.h"

namespace {

using namespace quorvex;
using bench::Clock;

constexpr int CallCount = 1000000;
constexpr std::size_t WrittenBytes = std::size_t{1} << 20;
constexpr std::uint16_t Piece = 512;

// The kernel's runner for a program that never leaves the benchmark's own calls.
class BenchRunner final : public dos::kernel::ProgramRunner {
  public:
    explicit BenchRunner(dos::Process& process) : process_(process) {}
    pc::AddressSpace& memory() override { return memory_; }
    dos::Process& process() override { return process_; }
    void endRun(std::uint8_t, dos::kernel::Termination) override {}
    void callInterrupt(std::uint8_t, pc::Registers&) override {}

  private:
    pc::AddressSpace memory_;
    dos::Process& process_;
};

using Work = std::function<void(dos::kernel::Kernel&, pc::AddressSpace&, pc::Registers)>;

// A machine over `root` as C: with C:\PROG.COM loaded; `work` gets the kernel, the memory and
// the program's entry registers.
void withProgram(const std::filesystem::path& root, const Work& work) {
    bench::NullFrontend frontend;
    Machine machine(frontend, dos::defaultDriveConfig(root), standInPrograms());
    machine.dos().setCurrentDrive(dos::DriveC);
    BenchRunner runner(machine);
    dos::kernel::Kernel kernel(runner);
    kernel.boot();
    pc::Registers entry;
    kernel.load("C:\\PROG.COM", "", entry);
    work(kernel, runner.memory(), entry);
}

pc::Registers call(dos::kernel::Kernel& kernel, pc::Registers registers) {
    kernel.interrupt(0x21, registers);
    if (registers.carry()) {
        std::fprintf(stderr, "INT 21h failed with %u\n", registers.ax());
        std::exit(1);
    }
    return registers;
}

// Creates OUT.BIN, writes the megabyte in pieces, closes it.
void writeMegabyte(dos::kernel::Kernel& kernel, pc::AddressSpace& memory, pc::Registers entry) {
    memory.writeBytes(entry.ds, 0x1000, std::string("OUT.BIN\0", 8));
    pc::Registers create = entry;
    create.setAx(0x3C00);
    create.setCx(0);
    create.setDx(0x1000);
    std::uint16_t handle = call(kernel, create).ax();
    pc::Registers write = entry;
    write.setBx(handle);
    write.setCx(Piece);
    write.setDx(0x2000);
    for (std::size_t done = 0; done < WrittenBytes; done += Piece) {
        write.setAx(0x4000);
        call(kernel, write);
    }
    pc::Registers close = entry;
    close.setAx(0x3E00);
    close.setBx(handle);
    call(kernel, close);
}

// `work` in a child process: its whole run and its peak memory.
bench::Run inChild(const std::function<void()>& work) {
    std::fflush(nullptr);
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the kernel's run failed\n");
        std::exit(1);
    }
    return {bench::secondsSince(start), bench::megabytes(usage.ru_maxrss)};
}

}  // namespace

int main() {
    std::filesystem::path root = bench::makeTemporaryDirectory();
    {
        std::FILE* program = std::fopen((root / "PROG.COM").c_str(), "wb");
        std::fputc(0xC3, program);
        std::fclose(program);
    }

    bench::Run calls = inChild([&] {
        withProgram(root, [&](dos::kernel::Kernel& kernel, pc::AddressSpace&, pc::Registers entry) {
            double seconds[2];
            for (int kind = 0; kind < 2; ++kind) {
                pc::Registers registers = entry;
                registers.setBx(kind == 0 ? 0 : 3);  // handle 3: AUX, which keeps nothing
                registers.setCx(1);
                auto start = Clock::now();
                for (int count = 0; count < CallCount; ++count) {
                    registers.setAx(kind == 0 ? 0x3000 : 0x4000);
                    kernel.interrupt(0x21, registers);
                }
                seconds[kind] = bench::secondsSince(start);
            }
            std::printf("dos_calls: one INT 21h call: 30h %.0f ns, 40h of one byte %.0f ns\n",
                        seconds[0] / CallCount * 1e9, seconds[1] / CallCount * 1e9);
        });
    });
    std::printf("dos_calls: %d calls of each: peak memory %.1f MB\n", CallCount,
                calls.peakMegabytes);

    bench::Comparison written = bench::compare(
        [&] { return inChild([&] { withProgram(root, writeMegabyte); }); },
        [&] {
            return bench::runProcess({"dd", "if=/dev/zero", "of=" + (root / "DD.BIN").string(),
                                      "bs=512", "count=2048", "status=none"});
        });
    bench::printRow("dos_calls", "1 MiB by INT 21h 40h in 512-byte pieces", written, "40h", "dd",
                    1);
    std::filesystem::remove_all(root);
}
