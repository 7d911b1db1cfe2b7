#pragma once
// LIST and EDIT run as the interpreter runs them, over a real temporary tree as drive C:, on
// the script front end. The screen is kept as it stood when each scripted key or click came,
// since the programs leave a blank screen when they end; an action may run as one comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/interpreter/interpreter.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/fault_host_calls.h"
#include "support/screen_text.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

// The script front end, keeping a copy of the screen as each input event is handed on.
class RecordingFrontend final : public Frontend {
  public:
    explicit RecordingFrontend(ScriptFrontend& script) : script_(script) {}
    void watch(const pc::VideoMemory& video) { video_ = &video; }
    // Runs `action` just before event `index` (from 0) is handed to the machine.
    void before(int index, std::function<void()> action) { actions_[index] = std::move(action); }

    pc::Clock& clock() override { return script_.clock(); }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override {
        script_.present(video, pointer);
    }
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override {
        auto event = script_.waitEvent(untilMs);
        if (event && event->kind != InputEvent::Kind::Release) {
            int index = static_cast<int>(screens_.size());
            screens_.push_back(*video_);
            if (auto action = actions_.find(index); action != actions_.end()) action->second();
        }
        return event;
    }
    void tone(int hertz, int durationMs) override { script_.tone(hertz, durationMs); }
    void bell() override { script_.bell(); }

    // The screen when event `index` came.
    const pc::VideoMemory& screenAt(int index) const { return screens_.at(index); }

  private:
    ScriptFrontend& script_;
    const pc::VideoMemory* video_ = nullptr;
    std::vector<pc::VideoMemory> screens_;
    std::map<int, std::function<void()>> actions_;
};

class ProgramTest : public ::testing::Test {
  protected:
    // Keys come this far apart, so each one is handled before the next arrives.
    static constexpr int KeyGapMs = 10;

    void SetUp() override {
        machine_ = std::make_unique<Machine>(recorder, dos::defaultDriveConfig(tree.root()),
                                             standInPrograms(), host);
        recorder.watch(machine_->video());
        machine_->dos().setCurrentDrive(dos::DriveC);
    }

    Machine& machine() { return *machine_; }

  public:
    // Scripted input, in order.
    ProgramTest& key(std::string dosKey) {
        script.key(std::move(dosKey), KeyGapMs);
        return *this;
    }
    ProgramTest& key(char character) { return key(std::string(1, character)); }
    ProgramTest& extended(char scanCode) { return key(pc::extendedKey(scanCode)); }
    ProgramTest& type(std::string_view text) {
        for (char character : text) key(character);
        return *this;
    }
    ProgramTest& click(int row, int column) {
        script.click(row, column, 1, KeyGapMs);
        return *this;
    }

  protected:
    // Runs one command line through the interpreter, to the program's end.
    void run(std::string_view line) {
        commandInterpreterMain(machine(), "/C " + std::string(line));
    }
    void TearDown() override { EXPECT_TRUE(script.finished()) << "scripted input left over"; }

    // The screen when scripted event `index` (from 0) came: a row trimmed, or every row.
    std::string rowAt(int index, int row) { return trimmedRow(recorder.screenAt(index), row); }
    std::string dumpAt(int index) { return screenDump(recorder.screenAt(index)); }
    // The columns of a row (from 1) shown in `colour` on that screen.
    std::vector<int> columnsIn(int index, int row, std::uint8_t colour) {
        std::vector<int> columns;
        for (int column = 1; column <= 80; ++column)
            if (recorder.screenAt(index).cell(row, column).colour == colour)
                columns.push_back(column);
        return columns;
    }
    int bells() {
        int count = 0;
        for (const auto& tone : script.tones()) count += tone.hertz == 0;
        return count;
    }

    std::string hostFile(std::string_view relative) { return hostBytes(tree.root() / relative); }

    TempTree tree;
    FaultHostCalls host;  // every host call of the machine's DOS, failed where a test says
    ScriptFrontend script;
    RecordingFrontend recorder{script};

  private:
    std::unique_ptr<Machine> machine_;
};

}  // namespace quorvex::testing
