#pragma once
// The programs of the system drive that read text: the filters MORE, FIND and SORT, and FC.
#include <string_view>

#include "machine/dos/process.h"

namespace quorvex::programs {

int moreMain(dos::Process& process, std::string_view commandTail);
int findMain(dos::Process& process, std::string_view commandTail);
int sortMain(dos::Process& process, std::string_view commandTail);
int fcMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
