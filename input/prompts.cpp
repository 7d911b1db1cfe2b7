/*
 * Prints a prompt at a fixed column and blocks until it is answered. One prompt takes a key and
 * hands it back to the caller; the other goes through waitClick and turns the button into the
 * shell's next state.
 */
#include "input/prompts.h"

#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"

namespace quorvex {

namespace {
constexpr int PromptColumn = 26;
}

std::string keyPrompt(Shell& shell) {
    auto scope = shell.region(location::Shared);
    TextScreen& screen = shell.screen;
    screen.setColour(colour::LightCyan);
    screen.tabTo(PromptColumn);
    screen.printText("PRESS A KEY TO CONTINUE.", Ending::EndLine);
    shell.console.playTone(500, 1);
    std::string key = shell.console.waitKey();
    screen.setColour(colour::LightGreen);
    return key;
}

State clickPrompt(Shell& shell) {
    auto scope = shell.region(location::ClickPrompt);
    TextScreen& screen = shell.screen;
    screen.setColour(colour::Yellow);
    screen.printText("", Ending::EndLine);
    screen.tabTo(PromptColumn);
    screen.printText("LEFT CLICK TO CONTINUE", Ending::EndLine);
    screen.showAnew();  // a click made while the command ran is no answer to it
    ClickEvent event = waitClick(shell);
    // Only an exact Right gives DriveSelect, and Esc arrives as Right too. A sum such as 3 (left
    // and right) gives RestoreScreen.
    return event.button == pc::button::Right ? State::DriveSelect : State::RestoreScreen;
}

}  // namespace quorvex
