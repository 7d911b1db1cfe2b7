#pragma once
// The files a typed name or pattern names, for the programs that take one.
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/dos.h"

namespace quorvex::programs {

// A name without wildcards gives itself as a full DOS path, whether or not it exists. A
// pattern gives the ordinary files of its directory that match it (not directories, hidden
// or system files), as full DOS paths in the directory's order. A missing directory fails
// with 76.
std::vector<std::string> filesNamed(const dos::Dos& dos, std::string_view typed);

}  // namespace quorvex::programs
