#pragma once
// DOS wildcards on 8.3 names: the base and the extension are matched apart; "*" fills the
// rest of its field with "?"; "?" matches one character or nothing at the field's end.
// "*." matches the names without an extension; "*" alone is "*.*".
#include <string_view>

namespace quorvex::dos {

bool hasWildcards(std::string_view name);
// Case-insensitive. `name` is a short name such as "README.TXT" or "DOCS".
bool matchesPattern(std::string_view pattern, std::string_view name);

}  // namespace quorvex::dos
