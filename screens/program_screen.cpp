#include "screens/program_screen.h"

#include <optional>
#include <string_view>

#include "core/shell.h"
#include "input/click_wait.h"

namespace quorvex {

void showProgramScreen(Shell& shell) {
    const std::optional<LeftScreen>& left = shell.state.programScreen;
    if (!left) {
        shell.console.bell();
        return;
    }
    TextScreen& screen = shell.screen;
    Configuration panelConfiguration = screen.configuration();
    TextScreen::Saved panel = screen.save();
    screen.selectScreen(left->configuration);
    screen.restore(left->saved);
    screen.showAnew();
    ClickWaitExtras anyKey;
    anyKey.key = [](std::string_view) { return std::optional<ClickEvent>(ClickEvent{0, 0, 1}); };
    waitClick(shell, anyKey);
    screen.selectScreen(panelConfiguration);
    screen.restore(panel);
}

}  // namespace quorvex
