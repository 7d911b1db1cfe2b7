#pragma once
// The one place a host errno becomes a DOS failure number; each service reads errors its own
// way (a missing name is 53 to delete, 76 to change directory).
#include "machine/failure.h"

namespace quorvex::dos {

enum class Service {
    Directory,   // change, make, remove a directory; list one
    Delete,      // delete files
    Rename,      // rename a file or directory
    Open,        // open a file
    Read,        // read an open file
    Write,       // write an open file
    Attributes,  // change a file's attributes
    Device,      // ask the disk about itself
};

FailureCode failureOfHostError(int error, Service service);
// Whether a change of a file's permission bits or owner failed only because the file system
// cannot hold them (vfat, FUSE FAT, many network mounts): the file stands without them.
bool cannotHoldPermissions(int error);
[[noreturn]] void throwHostFailure(int error, Service service);

}  // namespace quorvex::dos
