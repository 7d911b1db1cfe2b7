#pragma once
// Unique 8.3 names in capitals for the host names of one directory.
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::dos {

// A legal 8.3 name apart from case ("readme.txt" yes, "my file.txt" no).
bool isLegalShortName(std::string_view hostName);

// The short name of each host name, in the same order. Names are assigned in sorted order of
// the host names, so the result does not depend on the order the host reads a directory in:
// legal names keep themselves (in capitals) unless taken; the rest get base~N.EXT.
std::vector<std::string> assignShortNames(const std::vector<std::string>& hostNames);

}  // namespace quorvex::dos
