#pragma once
// The programs of the system drive that carry files elsewhere: MOVE and XCOPY.
#include <string_view>

#include "machine/dos/process.h"

namespace quorvex::programs {

int moveMain(dos::Process& process, std::string_view commandTail);
int xcopyMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
