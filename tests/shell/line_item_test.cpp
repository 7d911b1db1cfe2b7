/*
 * Tables of typed lines for the two parsers that turn a line into a text or a number. A nullopt
 * means the line is refused, which is not the same as a blank line: that is accepted, as empty
 * text or as 0.
 */
#include "console/line_item.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvex {
namespace {

TEST(LineItem, TextItems) {
    struct Case {
        const char* line;
        std::optional<std::string> item;
    };
    // Blanks outside quotes are dropped and those inside are kept. A comma is accepted only inside
    // quotes, and after a closing quote nothing but blanks may follow.
    const Case cases[] = {
        {"  ABC  ", "ABC"},
        {"\t ABC", "ABC"},
        {"A B", "A B"},
        {"", ""},
        {"   ", ""},
        {"A,B", std::nullopt},
        {"A,", std::nullopt},
        {"\"A,B\"", "A,B"},
        {"  \"  padded \"  ", "  padded "},
        {"\"open to the end", "open to the end"},
        {"\"A\"B", std::nullopt},
        {"\"A\",B", std::nullopt},
        {"*.EXE", "*.EXE"},
    };
    for (const Case& test : cases) EXPECT_EQ(readTextItem(test.line), test.item) << test.line;
}

TEST(LineItem, NumberItems) {
    struct Case {
        const char* line;
        std::optional<double> number;
    };
    // A number has to use up the whole line, so "12A" and "1E" are refused instead of giving 12 or
    // 1. Quotes, allowed for text, are refused here.
    const Case cases[] = {
        {"42", 42.0},
        {"  -7  ", -7.0},
        {"+3", 3.0},
        {"2.5", 2.5},
        {".5", 0.5},
        {"1E3", 1000.0},
        {"", 0.0},
        {"  ", 0.0},
        {"A", std::nullopt},
        {"12A", std::nullopt},
        {"1,2", std::nullopt},
        {"\"5\"", std::nullopt},
        {"-", std::nullopt},
        {"1E", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const Case& test : cases) EXPECT_EQ(readNumberItem(test.line), test.number) << test.line;
}

}  // namespace
}  // namespace quorvex
