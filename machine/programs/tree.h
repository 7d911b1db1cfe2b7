#pragma once
// TREE: the directories below one, drawn with the line shapes of code page 437 (or /A with
// plain characters), each one's files too with /F.
#include <string_view>

#include "machine/dos/process.h"

namespace quorvex::programs {

int treeMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex::programs
