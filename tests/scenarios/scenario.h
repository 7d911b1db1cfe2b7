#pragma once
// The whole program on the script front end over real temporary trees: C: and D: are trees of
// their own, A: is a removable drive with no disk, Z: the system drive.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell.h"
#include "frontends/script/script_frontend.h"
#include "machine/machine.h"
#include "support/fault_host_calls.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

// The command bar's two rows as they show on the screen.
inline constexpr const char* CommandBarRow1 =
    "[-COPY-][-MOVE-][DELETE][ATTRIB][UN/ZIP][RENAME][-SCAN-][-RUN--][-LIST-][-EDIT-]";
inline constexpr const char* CommandBarRow2 =
    "[DELDIR][NEWDIR][TAGALL][SHELL-][SEARCH][FORMAT][CHKDSK][FILES+][RESET-][DRIVES]";

// Hands the script's events on, and runs an action once, the first time the screen shows a
// text on a row (0: on any row) before an event is taken: the way to change files behind the
// shell's back, or to keep a screen that the script then clicks away.
class HookedFrontend final : public Frontend {
  public:
    explicit HookedFrontend(ScriptFrontend& script) : script_(script) {}

    void whenRowShows(int row, std::string text, std::function<void()> action);
    // Asked at each wait once the script has no more input, with the wait's limit (none: it
    // waits for input however long it takes); it may give the script more.
    using OutOfInput = std::function<void(std::optional<std::int64_t> untilMs)>;
    void whenOutOfInput(OutOfInput action) { outOfInput_ = std::move(action); }
    // Runs `action` once event `index` (from 0) is taken from the script, before the program
    // has it.
    void whenTaken(std::size_t index, std::function<void()> action) {
        taken_.push_back(Taken{index, std::move(action)});
    }
    // The screens shown while the program waited for input, each once, in order.
    const std::vector<std::string>& screensAtWaits() const { return screens_; }
    void watch(const pc::VideoMemory& video) { video_ = &video; }

    pc::Clock& clock() override { return script_.clock(); }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override {
        script_.present(video, pointer);
    }
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override;
    void tone(int hertz, int durationMs) override { script_.tone(hertz, durationMs); }
    void bell() override { script_.bell(); }

  private:
    struct Hook {
        int row;                       // the row to look at
        std::string text;              // what it must contain
        std::function<void()> action;  // run once, then dropped
    };
    ScriptFrontend& script_;
    const pc::VideoMemory* video_ = nullptr;
    std::vector<Hook> hooks_;
    std::vector<std::string> screens_;
    struct Taken {
        std::size_t index;
        std::function<void()> action;
    };
    std::vector<Taken> taken_;
    std::size_t eventsTaken_ = 0;
    std::uint64_t keptGeneration_ = ~std::uint64_t{0};  // the video's, when screens_ was kept
    OutOfInput outOfInput_;
};

class Scenario {
  public:
    enum class Outcome { Ended, WaitingForInput };

    Scenario();

    // The machine and the shell are made on first use, so the trees can be filled first.
    Machine& machine();
    Shell& shell();
    ShellState& state() { return shell().state; }

    // runProgram until Quit ends it or the script runs out of input.
    Outcome run();
    // Any step of the shell (a state, a subroutine) until it returns or the script runs out.
    Outcome runStep(const std::function<void(Shell&)>& stepToRun);

    // Screen reading.
    std::string row(int row);  // trimmed
    int colour(int row, int column);
    std::string dump();
    // The first row that shows `text`, or 0.
    int findRow(std::string_view text);

    // Clicks: the drive button of a letter; a panel cell (row 3 on, cell 1-6); a bar button.
    void clickDrive(char letter, int button = 1);
    void clickCell(int row, int cell, int button = 1);
    void clickCommand(int commandNumber, int actionRow);

    FaultHostCalls host;  // every host call DOS makes, to fail where a test says
    // More drives, set before the machine is made: ";A=removable:/some/dir".
    std::string moreDrives;
    TempTree c;  // drive C:
    TempTree d;  // drive D:
    ScriptFrontend script;
    HookedFrontend frontend{script};
    std::string waitedScreen;  // the screen the script ran out on, for messages

  private:
    Outcome capture(const std::function<void()>& body);
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<Shell> shell_;
};

}  // namespace quorvex::testing
