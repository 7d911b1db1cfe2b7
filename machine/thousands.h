#pragma once
// A count as DOS prints sizes, its digits grouped in threes: "1,234,567".
#include <cstdint>
#include <string>

namespace quorvex {

inline std::string withThousands(std::uint64_t number) {
    std::string digits = std::to_string(number);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t index = 0; index < digits.size(); ++index) {
        if (index > 0 && (digits.size() - index) % 3 == 0) text.push_back(',');
        text.push_back(digits[index]);
    }
    return text;
}

}  // namespace quorvex
