#pragma once
// What the file services take and give besides entries: how a file opens, what a rename does
// to a name in use, where a tree removal stops, a disk's space.
#include <cstdint>
#include <string>

#include "machine/failure.h"

namespace quorvex::dos {

// What a rename does when the new name already names another file.
enum class ExistingName {
    Refuse,   // fails with 58
    Replace,  // the file there is replaced in one step (never a directory: 58)
};

enum class OpenMode {
    Read,       // an existing file
    Write,      // created, or emptied when it exists
    Append,     // created, or written at its end
    CreateNew,  // created; 58 when the name is in use
    Update,     // an existing file, read and written in place
};

// Where a tree removal stopped: the entry that could not be removed, and why.
struct RemovalStop {
    std::string path;  // a DOS path, in the host's names below the tree's top
    FailureCode failure{};
};
enum class TreeTop {
    Removed,  // the directory goes with what it holds
    Kept,     // the directory is emptied and stays (a drive's root)
};

struct DiskSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    std::uint32_t bytesPerCluster = 4096;
};

}  // namespace quorvex::dos
