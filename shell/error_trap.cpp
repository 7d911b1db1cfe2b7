#include "shell/error_trap.h"

#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"
#include "input/prompts.h"
#include "machine/failure.h"
#include "shell/error_words.h"

namespace quorvex {

namespace {
constexpr int MessageColour = colour::LightMagenta, ExitColour = colour::LightGrey,
              ExitBackground = colour::Black, WordsColour = colour::LightGrey;
const char* const NotReadyMessage = "**** DISK DRIVE NOT READY !!!! PRESS ANY KEY";

void reportNotReady(Shell& shell) {
    shell.screen.tabTo(20);
    shell.screen.printText(NotReadyMessage, Ending::EndLine);
    // C: is made current before the wait, so the flow no longer stands on the drive that was not
    // ready.
    shell.commandShell.run("C:");
    keyPrompt(shell);
}

void reportFailure(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.tabTo(30);
    screen.printText("ERROR ", Ending::Stay);
    screen.printNumber(failureNumber(shell.state.failureCode), Ending::Stay);
    screen.printText("  AT LINE ", Ending::Stay);
    screen.printNumber(shell.state.locationNumber, Ending::EndLine);
    // The last row, which the message's scrolling leaves alone, says what the number means.
    screen.writeRow(screen.rows(), errorWords(shell.state.failureCode), WordsColour);
    screen.showAnew();  // a click made before the failure is no answer to it
    waitClick(shell);
}
}  // namespace

State errorTrap(Shell& shell) {
    auto scope = shell.region(location::Shared);
    // Files that the failed step left open are closed before anything is printed or run.
    shell.machine.dos().closeAll();
    // Nothing is cleared: the message goes below what the failed step left.
    shell.screen.setColour(MessageColour);
    if (shell.state.failureCode == FailureCode::DiskNotReady)
        reportNotReady(shell);
    else
        reportFailure(shell);
    // Left on, the flag would make the next right click on the drive screen come back to it, as
    // quit checks the flag first.
    shell.state.targetMode = false;
    return State::DriveSelect;
}

State quit(Shell& shell) {
    auto scope = shell.region(location::Shared);
    if (shell.state.targetMode) {
        shell.state.targetMode = false;
        return State::DriveSelect;
    }
    shell.commandShell.run("C:");
    // The grid of the shell is 80x60, so the text screen is put back before the flow gives Ended.
    shell.screen.selectScreen(Configuration::Text80x25);
    shell.screen.setColour(ExitColour, ExitBackground);
    return State::Ended;
}

}  // namespace quorvex
