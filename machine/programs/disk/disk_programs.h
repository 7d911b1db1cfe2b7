#pragma once
// The disk programs of the system drive: DELTREE, FORMAT and CHKDSK.
#include <string_view>

namespace quorvex {
class Machine;
}

namespace quorvex::programs {

// DELTREE [/Y] path...: removes directories with everything in them, and files.
int deltreeMain(Machine& machine, std::string_view commandTail);
// FORMAT drive: [/F:size] [/4] [/U] [/Q] [/V:label]: empties a removable drive; never a
// fixed one.
int formatMain(Machine& machine, std::string_view commandTail);
// CHKDSK [drive:]: the drive's space and what its files take, from the host.
int chkdskMain(Machine& machine, std::string_view commandTail);

}  // namespace quorvex::programs
