#pragma once
// captureDirectory: the interpreter draws "DIR /w" on the cleared 80x60 screen and the shell
// reads it back: CurrentDir from the header, then (outside start-directory mode) the names
// into the EntryList, with the nothing-found and too-many outcomes in ListingStatus.
namespace quorvex {
struct Shell;

void captureDirectory(Shell& shell);

}  // namespace quorvex
