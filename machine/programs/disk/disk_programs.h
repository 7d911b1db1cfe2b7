#pragma once
// The disk programs of the system drive: DELTREE, FORMAT, CHKDSK and LABEL.
#include <string_view>

namespace quorvex::dos {
class Process;
}

namespace quorvex::programs {

// DELTREE [/Y] path...: removes directories with everything in them, and files.
int deltreeMain(dos::Process& process, std::string_view commandTail);
// FORMAT drive: [/F:size] [/4] [/U] [/Q] [/V:label]: writes a new FAT volume on a removable
// drive's image, or empties a removable host directory; never a fixed drive.
int formatMain(dos::Process& process, std::string_view commandTail);
// CHKDSK [drive:] [/F]: the drive's space and what its files take; an image's FAT and chains
// checked, and with /F mended.
int chkdskMain(dos::Process& process, std::string_view commandTail);
// LABEL [drive:][label]: shows, sets or (asked with no label typed) takes away an image's
// volume label.
int labelMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
