/*
 * Builds a 256-entry table once, on the first call, and passes each byte of a text through it to
 * make the sorting key.
 */
#include "machine/programs/text/collation.h"

#include <array>

namespace quorvex::programs {

namespace {
// Characters 128 to 175 of code page 437, each as the character it sorts as.
constexpr std::string_view UpperHalf =
    "CUEAAAACEEEIIIAAEAAOOOUUYOU$$$$$AIOUNNAO?"  // 128..168
    "\xa9\xaa\xab\xac!\"\"";                     // 169..175

std::array<char, 256> makeTable() {
    std::array<char, 256> table{};
    for (int code = 0; code < 256; ++code) table[code] = static_cast<char>(code);
    for (int code = 'a'; code <= 'z'; ++code) table[code] = static_cast<char>(code - 'a' + 'A');
    // Entry 128 + 2 becomes E, for instance. Codes past 175 keep their own value, 225 excepted.
    for (std::size_t index = 0; index < UpperHalf.size(); ++index)
        table[128 + index] = UpperHalf[index];
    table[225] = 'S';  // sharp s
    return table;
}
}  // namespace

std::string collationKey(std::string_view text) {
    static const std::array<char, 256> table = makeTable();
    std::string key(text);
    // A plain char above 127 may be negative and would index before the table.
    for (char& character : key) character = table[static_cast<unsigned char>(character)];
    return key;
}

}  // namespace quorvex::programs
