#pragma once
// CHOICE: asks for one of a few keys; ERRORLEVEL is the place of the key chosen.
#include <string_view>

#include "machine/dos/process.h"

namespace quorvex::programs {

int choiceMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
