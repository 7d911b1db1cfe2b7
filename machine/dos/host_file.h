#pragma once
// The streams behind an open File: a host file through the host calls, or bytes held in memory
// (the files of the system drive, which may only be read).
#include <memory>
#include <string>

#include "machine/dos/file.h"
#include "machine/dos/host_calls.h"

namespace quorvex::dos {

// Takes over an open host descriptor.
std::unique_ptr<FileStream> hostFileStream(HostCalls& host, int descriptor);
std::unique_ptr<FileStream> memoryFileStream(std::string bytes, std::timespec modified);

}  // namespace quorvex::dos
