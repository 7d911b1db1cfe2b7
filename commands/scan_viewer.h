#pragma once
// SCAN: each tagged file shown as a stream of printable 7-bit characters on the 80x43 screen,
// a screenful at a time, with a key between screens.
#include <string>

#include "core/state.h"

namespace quorvex {
struct Shell;

// ScanState: how the reading of the current file goes on after a key.
enum class ScanState {
    Reading,       // 0: reading the current file
    StopFile,      // 1: stop reading the current file
    StopAllFiles,  // 2: stop reading and end the whole scan
};

// Shows every tagged file (every file entry under tag-all, directories skipped); then Rescan.
State runScan(Shell& shell);
// Shows one file; gives StopFile, or StopAllFiles to end the scan.
ScanState scanFile(Shell& shell, const std::string& scanName);
// The prompt between screens: a key may stop the file or the scan; then the continuation
// header on a cleared screen.
ScanState scanPause(Shell& shell, const std::string& scanName, ScanState scanState);

}  // namespace quorvex
