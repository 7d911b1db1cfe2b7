// EDIT's text keeps every byte of a file, its line ends included, and edits keep each
// line's own line end.
#include "machine/programs/edit/edit_buffer.h"

#include <gtest/gtest.h>

namespace quorvex::programs {
namespace {

TEST(EditBuffer, AFileIsWrittenBackAsItWasRead) {
    for (const char* bytes : {"", "a", "a\n", "a\r\n", "one\r\ntwo", "one\ntwo\r\nthree\n", "\r",
                              "a\r\r\n", "\n\n", "tab\there\xb0\x01"}) {
        EditBuffer buffer(bytes);
        EXPECT_EQ(buffer.bytes(), bytes) << bytes;
    }
}

TEST(EditBuffer, AFinalLineEndLeavesAnEmptyLastLine) {
    EditBuffer ended("a\nb\n");
    ASSERT_EQ(ended.lineCount(), 3u);
    EXPECT_EQ(ended.line(2), "");
    EXPECT_EQ(EditBuffer("a\nb").lineCount(), 2u);
}

TEST(EditBuffer, EnterGivesTheLineEndOfTheFile) {
    struct Case {
        const char* bytes;
        TextPosition at;
        const char* split;
    } cases[] = {
        {"ab\r\ncd\r\n", {0, 1}, "a\r\nb\r\ncd\r\n"},
        {"ab\ncd\n", {1, 1}, "ab\nc\nd\n"},
        {"ab\ncd", {1, 2}, "ab\ncd\n"},        // the last line, without an end of its own
        {"ab\r\ncd", {1, 2}, "ab\r\ncd\r\n"},  // the file's first line end
        {"no end", {0, 2}, "no\r\n end"},      // none in the file: CR LF
        {"mixed\nand\r\n", {1, 1}, "mixed\na\r\nnd\r\n"},  // the line split keeps its own
    };
    for (const Case& testCase : cases) {
        EditBuffer buffer(testCase.bytes);
        TextPosition cursor = buffer.splitLine(testCase.at);
        EXPECT_EQ(buffer.bytes(), testCase.split) << testCase.bytes;
        EXPECT_EQ(cursor, (TextPosition{testCase.at.line + 1, 0})) << testCase.bytes;
    }
}

TEST(EditBuffer, JoiningLinesKeepsTheEndOfTheSecond) {
    EditBuffer buffer("one\ntwo\r\nthree");
    TextPosition cursor = buffer.deleteBefore({1, 0});
    EXPECT_EQ(buffer.bytes(), "onetwo\r\nthree");
    EXPECT_EQ(cursor, (TextPosition{0, 3}));
    cursor = buffer.deleteAt({0, 6});
    EXPECT_EQ(buffer.bytes(), "onetwothree");
    // Nothing before the start or after the end.
    EXPECT_EQ(buffer.deleteBefore({0, 0}), (TextPosition{0, 0}));
    EXPECT_EQ(buffer.deleteAt({0, 11}), (TextPosition{0, 11}));
    EXPECT_EQ(buffer.bytes(), "onetwothree");
}

TEST(EditBuffer, TypingInsertsOrOverwrites) {
    EditBuffer buffer("abc");
    TextPosition cursor = buffer.insert({0, 1}, 'X');
    EXPECT_EQ(buffer.bytes(), "aXbc");
    cursor = buffer.overwrite(cursor, 'Y');
    EXPECT_EQ(buffer.bytes(), "aXYc");
    cursor = buffer.overwrite({0, 4}, 'Z');  // at the end it adds
    EXPECT_EQ(buffer.bytes(), "aXYcZ");
    EXPECT_EQ(cursor, (TextPosition{0, 5}));
}

}  // namespace
}  // namespace quorvex::programs
