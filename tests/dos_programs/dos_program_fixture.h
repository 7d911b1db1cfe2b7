#pragma once
// DOS programs of our own (built from tests/dos_programs/asm with the tests) run through the
// interpreter on a machine over a temporary tree.
#include <filesystem>
#include <string>

#include "interpreter/interpreter_fixture.h"
#include "machine/dos/runner/dos_runner.h"

namespace quorvex::testing {

class DosProgramTest : public InterpreterTest {
  protected:
    // Copies the built program `name` (no extension) into the tree as NAME.COM.
    void install(const std::string& name, const std::string& as = "") {
        std::filesystem::path built = std::filesystem::path(QUORVEX_DOS_PROGRAMS) / (name + ".com");
        std::string target = as.empty() ? name + ".COM" : as;
        std::filesystem::copy_file(built, tree.root() / target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Installs and runs the program `name` straight on a runner; gives its exit code.
    int runProgram(const std::string& name, const std::string& tail = "") {
        install(name);
        dos::DosRunner runner(machine());
        return runner.run("C:\\" + name + ".COM", tail);
    }
};

}  // namespace quorvex::testing
