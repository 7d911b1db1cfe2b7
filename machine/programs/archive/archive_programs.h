#pragma once
// PKZIP and PKUNZIP, the archivers of the system drive: real zip archives through libzip.
#include <string_view>

namespace quorvex {
namespace dos {
class Process;
}

// PKZIP [options] archive[.ZIP] [names...]
//   -r recurse into directories, -p store the paths below the current directory, -w take
//   hidden and system files too. An existing archive is updated.
int pkzipMain(dos::Process& process, std::string_view commandTail);
// PKUNZIP [options] archive[.ZIP] [target-directory]
//   -d recreate the stored directories, -t test every entry, -v list the entries (-vb
//   briefly), -o overwrite without asking. The archive name may be a pattern.
int pkunzipMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex
