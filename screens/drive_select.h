#pragma once
// The drive screen: the full form is the DriveSelect state (the home screen); the target form
// lets the chooser pick the drive of a destination.
#include <string>

#include "core/state.h"

namespace quorvex {
struct Shell;

// Full form: draws the whole screen, waits for a drive, makes it current with its root as the
// current directory; then Rescan, or Quit on button 2.
State driveSelect(Shell& shell);
// The drive buttons and their prompt (with the target banner while TargetMode is on), then
// the wait. Gives DriveText, such as "D:"; button 2 jumps to Quit and never comes back.
std::string selectDrive(Shell& shell);
// The letter a click on the button row names: round(column / 3) + 64; 0 outside the buttons.
char driveLetterAt(int column);

}  // namespace quorvex
