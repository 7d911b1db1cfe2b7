// Any bytes run as a DOS program: a .COM, or behind an MZ header, on the machine over a
// temporary drive C:. Every run ends (the program's exit, a fault line, or the instruction
// limit), the machine is never harmed, and its screen stays sound for the shell after.
#include <cstdint>
#include <string>

#include "frontends/script/script_frontend.h"
#include "fuzz_checks.h"
#include "machine/dos/drive_config.h"
#include "machine/dos/runner/dos_runner.h"
#include "machine/failure.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/temp_tree.h"

namespace {

using quorvex::fuzz::FuzzInput;
using quorvex::fuzz::require;

constexpr std::uint64_t MostInstructions = 200000;

void checkScreen(const quorvex::pc::VideoMemory& video) {
    require(video.cursorRow() >= 1 && video.cursorRow() <= video.rows(), "cursor row on the grid");
    require(video.cursorColumn() >= 1 && video.cursorColumn() <= video.columns() + 1,
            "cursor column on the grid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    bool exe = input.choice(2) == 1;
    std::string program(input.rest());
    if (exe) program = "MZ" + program;
    quorvex::testing::TempTree tree;
    std::string name = exe ? "P.EXE" : "P.COM";
    tree.file(name, program);
    quorvex::ScriptFrontend script;
    quorvex::Machine machine(script, quorvex::dos::defaultDriveConfig(tree.root()),
                             quorvex::standInPrograms());
    machine.video().setMode(quorvex::pc::VideoMode::Text80x25);
    machine.dos().setCurrentDrive(quorvex::dos::DriveC);
    try {
        quorvex::dos::DosRunner runner(machine);
        runner.limitInstructions(MostInstructions);
        int code = runner.run("C:\\" + name, "");
        require(code >= 0 && code <= 255, "an exit code is a byte");
    } catch (const quorvex::Failure&) {
        // Not a program the kernel loads, or a failure of its files: told as for any program.
    } catch (const quorvex::ScriptExhausted&) {
        // It waited for input that never comes.
    }
    checkScreen(machine.video());
    // The machine goes on: the teletype writes, DOS answers.
    machine.teletype().write("after\r\n");
    checkScreen(machine.video());
    require(machine.dos().currentDrive() >= 0, "DOS still answers");
    return 0;
}
