/*
 * Aborts on a broken property, and cuts the fuzzer's input by shrinking one view from the front,
 * so the order of calls decides which bytes each gets.
 */
#include "fuzz_checks.h"

#include <cstdio>
#include <cstdlib>

namespace quorvex::fuzz {

void require(bool holds, std::string_view property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()),
                 property.data());
    std::abort();
}

std::size_t FuzzInput::choice(std::size_t limit) {
    if (bytes_.empty() || limit == 0) return 0;
    auto byte = static_cast<unsigned char>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte % limit;
}

std::string_view FuzzInput::textUntil(char separator) {
    std::size_t end = bytes_.find(separator);
    std::string_view text = bytes_.substr(0, end);
    // Without a separator the view is emptied, as npos + 1 would wrap to 0 and remove nothing.
    bytes_.remove_prefix(end == std::string_view::npos ? bytes_.size() : end + 1);
    return text;
}

}  // namespace quorvex::fuzz
