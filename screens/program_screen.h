#pragma once
// Ctrl+O on a panel: the screen the last outside program or the interpreter left (a batch
// file's ECHO that flashed by, a host program's last words), shown again until a key or a
// click, then the panel as it was, tags and all.
namespace quorvex {
struct Shell;

// With no such screen yet, only a beep.
void showProgramScreen(Shell& shell);

}  // namespace quorvex
