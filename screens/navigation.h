#pragma once
// navigateTo: a clicked directory entry becomes the current directory. "[ ROOT DIR ]" and
// "[ PREV DIR ]" use the change-directory service; any other entry is a "CD " command line
// whose output shows from row 10. The entry is SelectionList[TagCount] in normal mode and
// the chooser's last hit while TargetMode is on. The caller goes on: Rescan in normal mode,
// the chooser's listing step in target mode.
namespace quorvex {
struct Shell;

void navigateTo(Shell& shell);

}  // namespace quorvex
