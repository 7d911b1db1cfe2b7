#pragma once
// A file written where no one sees it, which takes its name only once it is whole: the one way
// every writer makes or replaces a file, so neither a failure nor a kill leaves a half-written
// file or a temporary one behind.
#include "machine/dos/file.h"

namespace quorvex::dos {

// What a pending file does, when it takes its name, to a file that has the name already.
enum class ExistingFile {
    Refuse,   // nothing: the name must be free (58), even of a file that came meanwhile
    Replace,  // the file there goes and the new one, a new file, takes its place
    // The file there gets the new content and stays itself: its permissions, owner and kept
    // attributes stay, a symbolic link keeps naming it, and the bytes reach the disk before
    // the old ones go. 75 for a read-only file.
    Rewrite,
};

// Written without a name where the host offers such files, else under a temporary name that
// marks the process writing it, which the next pending file in that directory removes once
// that process no longer runs.
class PendingFile {
  public:
    virtual ~PendingFile() = default;  // without commit: nothing of it is left, under any name
    virtual File& file() = 0;
    // Closes the file and gives it its name in one step, as ExistingFile says; a failure
    // leaves what had the name as it was.
    virtual void commit() = 0;
    // Commits as commit does, on any thread, where this pending file can (one that
    // HeldDirectory::preparePendingFile made): the directory then learns of the name only from
    // tell(), called afterwards on the directory's own thread. False, with nothing done, where
    // it cannot. `more`: other names in the same directory are told right after this one, the
    // last of them without it, so the directory's own status is asked once for them all.
    virtual bool commitAway() { return false; }
    virtual void tell(bool more = false) { (void)more; }
};

}  // namespace quorvex::dos
