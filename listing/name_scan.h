#pragma once
// The second phase of a capture: the entry names read back from the wide listing below its
// header row, into the EntryList, with the nothing-found and too-many outcomes.
namespace quorvex {
struct Shell;

inline const char* const TooManyPrompt =
    "TOO MANY FILES! Enter search like *.EXE or * for Directories.";

void scanNames(Shell& shell, int headerRow);

}  // namespace quorvex
