#pragma once
// The stream behind an open File of a host file, through the host calls.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "machine/dos/file.h"
#include "machine/dos/host_calls.h"

namespace quorvex::dos {

// Takes over an open host descriptor; `opened` is its status as the open found it, if known.
std::unique_ptr<FileStream> hostFileStream(HostCalls& host, int descriptor,
                                           const struct stat* opened = nullptr);

}  // namespace quorvex::dos
