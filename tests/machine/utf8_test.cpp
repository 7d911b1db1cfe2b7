/*
 * Checks that appendUtf8() and nextUtf8() undo each other, and that nextUtf8() turns down
 * malformed bytes. The reader moves the caller's index past a character only when it succeeds.
 */
#include "machine/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvex {
namespace {

TEST(Utf8, EachLengthGoesThereAndBack) {
    // One byte for A, two for é, three for the next three and four for the last two, which end at
    // the highest code point.
    for (char32_t character : {U'A', U'é', U'─', U'€', U'\uFFFD', U'\U0001F600', U'\U0010FFFF'}) {
        std::string bytes;
        appendUtf8(bytes, character);
        std::size_t index = 0;
        EXPECT_EQ(nextUtf8(bytes, index), std::optional<char32_t>(character)) << bytes;
        EXPECT_EQ(index, bytes.size()) << bytes;
    }
}

TEST(Utf8, BytesThatAreNoSequenceGiveNoneAndAreNotPassed) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a stray continuation byte", "\x80"},
        {"a lead byte cut short", "\xE2\x82"},
        {"a lead followed by no continuation", "\xC3("},
        {"an overlong slash", "\xC0\xAF"},
        {"an overlong three-byte form", "\xE0\x80\xAF"},
        {"a surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a lead no character has", "\xF8\x88\x80\x80\x80"},
    };
    for (const auto& each : cases) {
        std::size_t index = 0;
        EXPECT_EQ(nextUtf8(each.bytes, index), std::nullopt) << each.name;
        // A loop over text must step past a bad byte itself, or it would meet the same byte for
        // ever.
        EXPECT_EQ(index, 0u) << each.name;
    }
}

}  // namespace
}  // namespace quorvex
