#pragma once
// A machine over a real temporary tree as drive C:, on the script front end, with the 80x60
// grid in force; lines run through the interpreter as the shell runs them ("/C line").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

class InterpreterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_ = std::make_unique<Machine>(script, driveConfig(), standInPrograms());
        machine().video().setMode(pc::VideoMode::Grid80x60);
        machine().dos().setCurrentDrive(dos::DriveC);
    }

    // The drives of the machine: the tree as C: and the defaults.
    virtual dos::DriveConfig driveConfig() { return dos::defaultDriveConfig(tree.root()); }

    Machine& machine() { return *machine_; }
    pc::VideoMemory& video() { return machine_->video(); }

    // Clears the screen and runs one line.
    void run(std::string_view line) {
        video().clear();
        video().setCursor(1, 1);
        commandInterpreterMain(machine(), "/C " + std::string(line));
    }
    std::string row(int number) { return trimmedRow(video(), number); }
    // The trimmed rows from `first` while they are not all blank... up to `last`.
    std::vector<std::string> rows(int first, int last) {
        std::vector<std::string> result;
        for (int number = first; number <= last; ++number) result.push_back(row(number));
        return result;
    }
    std::string screen() { return screenDump(video()); }
    bool screenShows(std::string_view text) {
        for (int number = 1; number <= video().rows(); ++number)
            if (row(number).find(text) != std::string::npos) return true;
        return false;
    }

    TempTree tree;
    ScriptFrontend script;

  private:
    std::unique_ptr<Machine> machine_;
};

}  // namespace quorvex::testing
