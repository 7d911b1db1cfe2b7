// EDIT's text keeps every byte of a file, its line ends included, and edits keep each
// line's own line end.
#include "machine/programs/edit/edit_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorvex::programs {
namespace {

TEST(EditBuffer, AFileIsWrittenBackAsItWasRead) {
    // Mixed line ends, a lone CR, a CR before CR LF and bytes outside ASCII are here because a
    // buffer that tidied its text would change them.
    for (const char* bytes : {"", "a", "a\n", "a\r\n", "one\r\ntwo", "one\ntwo\r\nthree\n", "\r",
                              "a\r\r\n", "\n\n", "tab\there\xb0\x01"}) {
        EditBuffer buffer(bytes);
        EXPECT_EQ(buffer.bytes(), bytes) << bytes;
    }
}

// There is one line more than there are line ends: two ends in "a\nb\n" make three lines, the last
// of them empty. Lines count from 0.
TEST(EditBuffer, AFinalLineEndLeavesAnEmptyLastLine) {
    EditBuffer ended("a\nb\n");
    ASSERT_EQ(ended.lineCount(), 3u);
    EXPECT_EQ(ended.line(2), "");
    EXPECT_EQ(EditBuffer("a\nb").lineCount(), 2u);
}

// The new line end copies that of the line being split. The last line has none to copy, so it
// takes the first line end of the file, and CR LF if there is none. In the mixed case the split
// line's CR LF wins although the file starts with LF.
TEST(EditBuffer, EnterGivesTheLineEndOfTheFile) {
    struct Case {
        const char* bytes;
        // Line and byte index, both from 0; an index equal to the length of the line is its end.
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
    // Takes out the LF between "one" and "two". The joined line keeps the CR LF that followed
    // "two", and the cursor lands at the seam, index 3.
    TextPosition cursor = buffer.deleteBefore({1, 0});
    EXPECT_EQ(buffer.bytes(), "onetwo\r\nthree");
    EXPECT_EQ(cursor, (TextPosition{0, 3}));
    // Index 6 is the end of "onetwo", so the line end goes, CR and LF together as one step.
    cursor = buffer.deleteAt({0, 6});
    EXPECT_EQ(buffer.bytes(), "onetwothree");
    // Nothing before the start or after the end.
    EXPECT_EQ(buffer.deleteBefore({0, 0}), (TextPosition{0, 0}));
    EXPECT_EQ(buffer.deleteAt({0, 11}), (TextPosition{0, 11}));
    EXPECT_EQ(buffer.bytes(), "onetwothree");
}

TEST(EditBuffer, TypingInsertsOrOverwrites) {
    EditBuffer buffer("abc");
    // The returned position is just after the byte typed, so it can be handed straight to the next
    // call.
    TextPosition cursor = buffer.insert({0, 1}, 'X');
    EXPECT_EQ(buffer.bytes(), "aXbc");
    cursor = buffer.overwrite(cursor, 'Y');
    EXPECT_EQ(buffer.bytes(), "aXYc");
    cursor = buffer.overwrite({0, 4}, 'Z');  // at the end it adds
    EXPECT_EQ(buffer.bytes(), "aXYcZ");
    EXPECT_EQ(cursor, (TextPosition{0, 5}));
}

// The text as lines, each with its own end: what every edit must come to, however the buffer
// holds its bytes.
struct LinesModel {
    struct Line {
        std::string text;
        std::string end;  // "", "\n" or "\r\n"
    };
    // There is at least one line at all times, even with no text; clamp() takes 1 from the count
    // and depends on it.
    std::vector<Line> lines{{"", ""}};
    // The first line end of the text the test starts from. It stays the same even when later edits
    // remove that line end.
    std::string newEnd = "\r\n";

    std::string bytes() const {
        std::string all;
        for (const Line& line : lines) all += line.text + line.end;
        return all;
    }
    // The line is settled first, because the limit for the index is the length of that line.
    TextPosition clamp(TextPosition at) const {
        at.line = std::min(at.line, lines.size() - 1);
        at.index = std::min(at.index, lines[at.line].text.size());
        return at;
    }
};

TEST(EditBuffer, ScatteredEditsComeToWhatTheLinesWould) {
    // A fixed seed repeats the same edits on each run, so the step number in a failure is enough
    // to find it again.
    std::mt19937 random(20);
    EditBuffer buffer("first\r\nsecond\nthird\r\n\nlast");
    LinesModel model;
    model.lines = {
        {"first", "\r\n"}, {"second", "\n"}, {"third", "\r\n"}, {"", "\n"}, {"last", ""}};
    for (int step = 0; step < 20000; ++step) {
        // The line may be one past the last and the index may go up to 11, beyond many lines, so
        // the buffer has to clamp positions just as the model does.
        TextPosition at{random() % (model.lines.size() + 1), random() % 12};
        TextPosition want = model.clamp(at);
        LinesModel::Line& line = model.lines[want.line];
        char byte = static_cast<char>('a' + random() % 26);
        TextPosition got;
        switch (random() % 5) {
            case 0:  // typing, most of all, so the text grows past the gap
            case 1:
                got = buffer.insert(at, byte);
                line.text.insert(want.index, 1, byte);
                ++want.index;
                break;
            case 2:
                got = buffer.overwrite(at, byte);
                if (want.index < line.text.size()) {
                    line.text[want.index] = byte;
                } else {
                    line.text.push_back(byte);
                }
                ++want.index;
                break;
            case 3: {
                got = buffer.splitLine(at);
                // The second half takes the old line end, which is copied before the line is
                // changed. The insert below may move the whole vector, so `line` must not be used
                // after it.
                LinesModel::Line rest{line.text.substr(want.index), line.end};
                line.text.erase(want.index);
                // An end is missing on the last line alone; the first half needs one now, while
                // the rest becomes the last line without one.
                if (line.end.empty()) line.end = model.newEnd;
                model.lines.insert(model.lines.begin() + static_cast<long>(want.line) + 1, rest);
                want = {want.line + 1, 0};
                break;
            }
            default:
                got = buffer.deleteAt(at);
                // Within a line a byte goes; at its end the next line is joined on and brings its
                // own end; at the end of the text nothing happens. The cursor stays put in each
                // case.
                if (want.index < line.text.size()) {
                    line.text.erase(want.index, 1);
                } else if (want.line + 1 < model.lines.size()) {
                    line.text += model.lines[want.line + 1].text;
                    line.end = model.lines[want.line + 1].end;
                    model.lines.erase(model.lines.begin() + static_cast<long>(want.line) + 1);
                }
                break;
        }
        ASSERT_EQ(got, want) << "step " << step;
        ASSERT_EQ(buffer.lineCount(), model.lines.size()) << "step " << step;
        // A random line besides the edited one catches damage elsewhere; the whole text is
        // compared less often because it is costly.
        std::size_t shown = random() % model.lines.size();
        ASSERT_EQ(buffer.line(shown), model.lines[shown].text) << "step " << step;
        ASSERT_EQ(buffer.line(want.line), model.lines[want.line].text) << "step " << step;
        if (step % 1000 == 0) {
            ASSERT_EQ(buffer.bytes(), model.bytes()) << "step " << step;
        }
    }
    EXPECT_EQ(buffer.bytes(), model.bytes());
    // A long paste into the middle of the last line fills the gap more than once.
    std::size_t last = model.lines.size() - 1;
    // The last line may be empty, and then index 1 becomes 0; the model's insert below uses the
    // same limit.
    TextPosition at = buffer.clamp({last, 1});
    for (int count = 0; count < 150000; ++count) at = buffer.insert(at, 'x');
    model.lines[last].text.insert(std::min<std::size_t>(1, model.lines[last].text.size()), 150000,
                                  'x');
    EXPECT_EQ(buffer.line(last), model.lines[last].text);
    EXPECT_EQ(buffer.bytes(), model.bytes());
}

}  // namespace
}  // namespace quorvex::programs
