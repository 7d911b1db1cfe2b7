#pragma once
// The second phase of a capture: the entry names read back from the wide listing below its
// header row, into the EntryList, with the nothing-found and too-many outcomes.
namespace quorvex {
struct Shell;

inline const char* const TooManyPrompt =
    "TOO MANY FILES! Enter search like *.EXE or * for Directories.";

void scanNames(Shell& shell, int headerRow);
// Too many names to read at all (the listing scrolled its header away): the list is left
// empty but counted as too many, and the user is asked for a filter. Esc or a right click
// there jumps back to the drive screen.
void askForFilterUnread(Shell& shell);

}  // namespace quorvex
