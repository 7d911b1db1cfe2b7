#pragma once
// The streams behind an open File: a host file through the host calls, or bytes held in memory
// (the files of the system drive, which may only be read).
#include <sys/stat.h>

#include <memory>
#include <string>

#include "machine/dos/file.h"
#include "machine/dos/host_calls.h"

namespace quorvex::dos {

// Takes over an open host descriptor; `opened` is its status as the open found it, if known.
std::unique_ptr<FileStream> hostFileStream(HostCalls& host, int descriptor,
                                           const struct stat* opened = nullptr);
std::unique_ptr<FileStream> memoryFileStream(std::string bytes, std::timespec modified);

}  // namespace quorvex::dos
