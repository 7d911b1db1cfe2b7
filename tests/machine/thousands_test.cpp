/*
 * Checks that withThousands() writes an unsigned 64-bit number in decimal with a comma between
 * groups of three digits.
 */
#include "machine/thousands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace quorvex {
namespace {

TEST(WithThousands, GroupsDigitsInThrees) {
    // 999 and 1000 stand either side of the first comma; the last case is the largest 64-bit
    // value.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(withThousands(number), text) << number;
}

}  // namespace
}  // namespace quorvex
