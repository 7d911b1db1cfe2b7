#pragma once
// EDIT: the full-screen editor of Z:\EDIT.COM. "EDIT name" edits one text file, or makes it
// on the first save when there is none; the file is written back with its own line ends.
#include <cstdint>
#include <string_view>

namespace quorvex::dos {
class Process;
}

namespace quorvex::programs {

// The largest file EDIT holds in memory.
inline constexpr std::uint64_t MaxEditBytes = 32 << 20;

int editProgramMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
