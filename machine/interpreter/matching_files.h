#pragma once
// The files a typed name stands for.
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/dos.h"

namespace quorvex::interpreter {

// The ordinary files (not hidden, system or directories) a pattern matches in its directory,
// in listing order, each as the typed directory and its name ("DOCS\*.TXT" gives
// "DOCS\A.TXT"). Failures to list the directory are thrown.
std::vector<std::string> matchingFiles(const dos::Dos& dos, std::string_view typed);

// A name without wildcards as it is (there or not), else its matches.
std::vector<std::string> namedFiles(const dos::Dos& dos, std::string_view typed);

}  // namespace quorvex::interpreter
