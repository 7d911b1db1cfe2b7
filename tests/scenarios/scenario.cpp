/*
 * Plays a script of clicks and keys against the whole shell and turns the end of the script into
 * an ordinary result. Each wait passes through HookedFrontend, which runs due screen hooks,
 * records the screen, lets a callback supply more input and only then takes an event. Scenario
 * builds the machine and then the shell on first use, and its click helpers turn letters, cells
 * and command numbers into screen positions.
 */
#include "scenario.h"

#include "machine/dos/drive_config.h"
#include "machine/programs/registry.h"
#include "shell/run_program.h"
#include "support/screen_text.h"

namespace quorvex::testing {

void HookedFrontend::whenRowShows(int row, std::string text, std::function<void()> action) {
    hooks_.push_back(Hook{row, std::move(text), std::move(action)});
}

std::optional<InputEvent> HookedFrontend::waitEvent(std::optional<std::int64_t> untilMs) {
    auto shows = [this](const Hook& hook) {
        // Row 0 searches the whole screen. The loop also stops at the current row count, so a hook
        // for row 50 can't match while the screen has 43 rows.
        int first = hook.row == 0 ? 1 : hook.row, last = hook.row == 0 ? video_->rows() : hook.row;
        for (int row = first; row <= last && row <= video_->rows(); ++row)
            if (rowText(*video_, row).find(hook.text) != std::string::npos) return true;
        return false;
    };
    for (auto hook = hooks_.begin(); video_ && hook != hooks_.end();) {
        if (!shows(*hook)) {
            ++hook;
            continue;
        }
        // The hook is dropped before its action runs, so it can't run twice even if the action
        // throws.
        auto action = std::move(hook->action);
        hook = hooks_.erase(hook);
        action();
    }
    // A look for input already there (untilMs now) is no wait.
    bool waits = !untilMs || *untilMs > script_.clock().milliseconds();
    if (video_ && waits && video_->generation() != keptGeneration_) {
        keptGeneration_ = video_->generation();
        std::string screen = screenDump(*video_);
        // The generation can change while the text stays the same, so the text is compared with
        // the last screen kept.
        if (screens_.empty() || screens_.back() != screen) screens_.push_back(std::move(screen));
    }
    // Asked before the script is, so input added here can answer this same wait.
    if (outOfInput_ && script_.finished()) outOfInput_(untilMs);
    std::optional<InputEvent> event = script_.waitEvent(untilMs);
    if (!event) return event;
    // Compared before the count goes up, which makes the first event index 0; waits that time out
    // are not counted.
    for (const Taken& taken : taken_)
        if (taken.index == eventsTaken_) taken.action();
    ++eventsTaken_;
    return event;
}

Scenario::Scenario() = default;

Machine& Scenario::machine() {
    if (!machine_) {
        // moreDrives is appended as it stands, so it must bring its own leading semicolon, and
        // changes after this call have no effect.
        std::string drives = "C=" + c.root().string() + ";D=" + d.root().string() + moreDrives;
        machine_ = std::make_unique<Machine>(frontend, dos::parseDriveConfig(drives, c.root()),
                                             standInPrograms(), host);
        frontend.watch(machine_->video());
    }
    return *machine_;
}

Shell& Scenario::shell() {
    if (!shell_) shell_ = std::make_unique<Shell>(machine());
    return *shell_;
}

// Other exceptions pass through to the test, so a body that expects a Jump or a failure must catch
// it itself.
Scenario::Outcome Scenario::capture(const std::function<void()>& body) {
    try {
        body();
    } catch (const ScriptExhausted& exhausted) {
        waitedScreen = exhausted.what();
        return Outcome::WaitingForInput;
    }
    return Outcome::Ended;
}

Scenario::Outcome Scenario::run() {
    return capture([this] { runProgram(shell()); });
}

Scenario::Outcome Scenario::runStep(const std::function<void(Shell&)>& stepToRun) {
    return capture([&] { stepToRun(shell()); });
}

std::string Scenario::row(int row) {
    return trimmedRow(machine().video(), row);
}

int Scenario::colour(int row, int column) {
    return machine().video().cell(row, column).colour;
}

std::string Scenario::dump() {
    return screenDump(machine().video());
}

int Scenario::findRow(std::string_view text) {
    const pc::VideoMemory& video = machine().video();
    for (int row = 1; row <= video.rows(); ++row) {
        if (rowText(video, row).find(text) != std::string::npos) return row;
    }
    return 0;
}

void Scenario::clickDrive(char letter, int button) {
    // Takes a capital letter: C gives column 9, D gives column 12.
    script.click(18, 3 + 3 * (letter - 'A'), button);
}

void Scenario::clickCell(int row, int cell, int button) {
    script.click(row, 2 + 13 * (cell - 1), button);
}

void Scenario::clickCommand(int commandNumber, int actionRow) {
    // Subtracting 1 first keeps command 10 in the tenth place instead of place 0. Command 7 gives
    // column 53 on the action row; 13 gives column 21 two rows below.
    int k = (commandNumber - 1) % 10 + 1;
    int row = commandNumber > 10 ? actionRow + 2 : actionRow;
    script.click(row, 8 * k - 3);
}

}  // namespace quorvex::testing
