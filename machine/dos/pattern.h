#pragma once
// DOS wildcards on 8.3 names: the base and the extension are matched apart; "*" fills the
// rest of its field with "?"; "?" matches one character or nothing at the field's end.
// "*." matches the names without an extension; "*" alone is "*.*".
#include <string>
#include <string_view>

namespace quorvex::dos {

bool hasWildcards(std::string_view name);
// Case-insensitive. `name` is a short name such as "README.TXT" or "DOCS".
bool matchesPattern(std::string_view pattern, std::string_view name);
// The new name a rename by `pattern` gives `name`, field by field: "?" takes the old name's
// character there, "*" the rest of the old field, any other character stands; in capitals.
// "T001.DAT" by "*.BAK" is "T001.BAK", "REPORT.TXT" by "??X*" is "REXORT".
std::string renamedByPattern(std::string_view pattern, std::string_view name);
// The same rule on a long name: the fields as long as they come, the letters as typed and as
// they were ("a long name.txt" by "*.bak" is "a long name.bak").
std::string renamedLongByPattern(std::string_view pattern, std::string_view longName);

}  // namespace quorvex::dos
