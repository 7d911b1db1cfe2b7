#pragma once
// Long names are UTF-16 on the disk and UTF-8 everywhere else.
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::dos::fat {

// None for text that is not well-formed UTF-8.
std::optional<std::u16string> utf16Of(std::string_view utf8);
// None for a lone surrogate.
std::optional<std::string> utf8Of(std::u16string_view utf16);

}  // namespace quorvex::dos::fat
