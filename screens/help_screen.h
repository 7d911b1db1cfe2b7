#pragma once
// The help screen: the twenty buttons and the keys, a line each. It is shown over the screen
// that waits for a click and puts that screen back as it was.
namespace quorvex {
struct Shell;

// Shows the help until Esc or a click, then the screen it was called from, unchanged.
void showHelp(Shell& shell);

}  // namespace quorvex
