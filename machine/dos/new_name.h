#pragma once
// Whether a typed name can become a new host name.
#include <string_view>

namespace quorvex::dos {

// No characters the host or DOS cannot take in a long name: control characters,
// `" * / : < > ? \ |`; not empty, not all blanks or dots.
bool isValidNewName(std::string_view name);

}  // namespace quorvex::dos
