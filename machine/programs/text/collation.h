#pragma once
// The order in which DOS sorts text of code page 437: letters in either case together, the
// accented ones with their plain letter, the currency signs with $.
#include <string>
#include <string_view>

namespace quorvex::programs {

// The text as its characters' places in that order, to be compared byte by byte.
std::string collationKey(std::string_view text);

}  // namespace quorvex::programs
