#pragma once
// The stream behind an open file of the system drive: bytes held in memory, which may only be
// read.
#include <ctime>
#include <memory>
#include <string>

#include "machine/dos/file.h"

namespace quorvex::dos {

std::unique_ptr<FileStream> memoryFileStream(std::string bytes, std::timespec modified);

}  // namespace quorvex::dos
