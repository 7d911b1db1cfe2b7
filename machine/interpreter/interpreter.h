#pragma once
// The command interpreter stand-in (COMMAND.COM). "/C line" runs one line; an empty tail
// works at the prompt until EXIT. Output goes through the BIOS teletype.
#include <string_view>

namespace quorvex {
namespace dos {
class Process;
}

int commandInterpreterMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex
