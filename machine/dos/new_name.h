#pragma once
// Whether a typed name can become a new host name.
#include <string>
#include <string_view>

namespace quorvex::dos {

// No characters the host or DOS cannot take in a long name: control characters,
// `" * / : < > ? \ |`; not empty, not all blanks or dots; not a device's bare name (with an
// extension, as in aux.c, it stays a name host trees hold).
bool isValidNewName(std::string_view name);

// A name DOS keeps for a device (CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3, CLOCK$), in any
// case and with any extension.
bool isDeviceName(std::string_view name);

// A name as the host spells it. Names reach a drive in UTF-8, the host's own (a long name
// read from a directory or an archive), or as typed at the machine, in code page 437: a name
// that is not well-formed UTF-8 is taken as typed and given in UTF-8.
std::string hostNameOf(std::string_view name);

}  // namespace quorvex::dos
