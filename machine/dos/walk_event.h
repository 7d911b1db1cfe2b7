#pragma once
// The steps of a walk of a directory tree, and how the walker goes on after each.
#include <optional>
#include <string>

#include "machine/dos/directory_entries.h"
#include "machine/failure.h"

namespace quorvex::dos {

// One step of a directory walk.
struct WalkEvent {
    enum class Kind {
        File,             // a file (or a FIFO or device, never opened)
        EnterDirectory,   // a directory, before its entries
        LeaveDirectory,   // the same directory, after its entries
        LinkedDirectory,  // a symbolic link to a directory: never entered
        Unreadable,       // a directory whose entries cannot be read (`failure` says why)
    };
    Kind kind = Kind::File;
    std::string path;      // full DOS path in short names: "C:\DOCS\A.TXT"
    std::string longPath;  // from the walk's top, in host names: "docs\a file.txt"
    DirectoryEntry entry;
    int depth = 0;                       // 0 for the entries of the top directory itself
    std::optional<FailureCode> failure;  // Unreadable: why
};
enum class WalkStep {
    Continue,
    SkipDirectory,  // from EnterDirectory: its entries are not visited (no LeaveDirectory)
    Stop,           // the walk ends at once
};

}  // namespace quorvex::dos
