#include "shell/flow.h"

#include "core/shell.h"
#include "input/prompts.h"
#include "listing/capture.h"
#include "screens/drive_select.h"
#include "shell/error_trap.h"
#include "shell/main_loop.h"

namespace quorvex {

namespace {
// StartDirMode is on only around the start-up capture, also when that capture fails: left on,
// every later capture would read nothing but StartDir.
class StartDirectoryMode {
  public:
    explicit StartDirectoryMode(ShellState& state) : state_(state) { state_.startDirMode = true; }
    ~StartDirectoryMode() { state_.startDirMode = false; }
    // A copy's destructor would switch the mode off while the capture was still running.
    StartDirectoryMode(const StartDirectoryMode&) = delete;
    StartDirectoryMode& operator=(const StartDirectoryMode&) = delete;

  private:
    ShellState& state_;
};
}  // namespace

State startUp(Shell& shell) {
    auto scope = shell.region(location::Flow);
    ShellState& state = shell.state;
    shell.screen.selectScreen(Configuration::Grid80x60);
    {
        StartDirectoryMode mode(state);
        state.listingFilter = "*.";
        captureDirectory(shell);
    }
    if (state.startDir.empty() || state.startDir.back() != '\\') state.startDir += '\\';
    return State::DriveSelect;
}

State step(Shell& shell, State state) {
    switch (state) {
        case State::DriveSelect:
            return driveSelect(shell);
        case State::Rescan:
            return rescan(shell);
        case State::Redraw:
            return redraw(shell);
        case State::RestoreScreen:
            return restoreScreen(shell);
        case State::ClickPrompt:
            return clickPrompt(shell);
        case State::ErrorTrap:
            return errorTrap(shell);
        case State::Quit:
            return quit(shell);
        // Ended has nothing to run, so stepping it gives Ended again.
        case State::Ended:
            break;
    }
    return State::Ended;
}

}  // namespace quorvex
