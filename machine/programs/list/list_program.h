#pragma once
// LIST: the full-screen viewer of Z:\LIST.COM. "LIST name-or-pattern" shows one file, or the
// files a pattern matches one at a time (N and P go between them), of any size, read a
// block at a time.
#include <string_view>

namespace quorvex::dos {
class Process;
}

namespace quorvex::programs {

int listProgramMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
