#pragma once
// ATTRIB: shows and changes the attributes of files.
#include <string_view>

namespace quorvex {
class Machine;

// "ATTRIB [+R|-R] [+A|-A] [+S|-S] [+H|-H] [name-or-pattern] [/S]": with no switch each match's
// attributes in fixed letter columns and its full path; with switches they are set or cleared.
int attribMain(Machine& machine, std::string_view commandTail);

}  // namespace quorvex
