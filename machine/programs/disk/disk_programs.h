#pragma once
// The disk programs of the system drive: DELTREE, FORMAT and CHKDSK.
#include <string_view>

namespace quorvex::dos {
class Process;
}

namespace quorvex::programs {

// DELTREE [/Y] path...: removes directories with everything in them, and files.
int deltreeMain(dos::Process& process, std::string_view commandTail);
// FORMAT drive: [/F:size] [/4] [/U] [/Q] [/V:label]: empties a removable drive; never a
// fixed one.
int formatMain(dos::Process& process, std::string_view commandTail);
// CHKDSK [drive:]: the drive's space and what its files take, from the host.
int chkdskMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
