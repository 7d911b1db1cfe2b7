#pragma once
// TargetSelect: pick a destination directory on any drive. Returns 1 confirmed (the chosen
// directory is current, TargetDir and TargetDrive set) or 9 cancelled (the caller goes to
// Quit). A right click on its drive screen jumps to Quit and never returns.
namespace quorvex {
struct Shell;

int targetSelect(Shell& shell);

}  // namespace quorvex
