#pragma once
// LIST: the full-screen viewer of Z:\LIST.COM. "LIST name-or-pattern" shows one file, or the
// files a pattern matches one at a time (N and P go between them), of any size, read a
// block at a time.
#include <string_view>

namespace quorvex {
class Machine;
}

namespace quorvex::programs {

int listProgramMain(Machine& machine, std::string_view commandTail);

}  // namespace quorvex::programs
