#pragma once
// ATTRIB: shows and changes the attributes of files.
#include <string_view>

namespace quorvex {
namespace dos {
class Process;
}

// "ATTRIB [+R|-R] [+A|-A] [+S|-S] [+H|-H] [name-or-pattern] [/S]": with no switch each match's
// attributes in fixed letter columns and its full path; with switches they are set or cleared.
int attribMain(dos::Process& process, std::string_view commandTail);

}  // namespace quorvex
