#pragma once
// The process's file-creation mask (umask). Reading it means setting it and setting it back:
// a command that makes many files reads it once, while an UmaskReadOnce of its own lives.
#include <sys/types.h>

namespace quorvex::dos {

// The mask the outermost living UmaskReadOnce read, else the mask as it is now.
mode_t currentUmask();

class UmaskReadOnce {
  public:
    UmaskReadOnce();
    ~UmaskReadOnce();
    UmaskReadOnce(const UmaskReadOnce&) = delete;
    UmaskReadOnce& operator=(const UmaskReadOnce&) = delete;
};

}  // namespace quorvex::dos
