// The viewer's rows over a file read in blocks: forward and backward walks agree everywhere,
// rows stay bounded, and a large file is looked into without being read through.
#include "machine/programs/list/paged_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quorvex::programs {
namespace {

// The case texts are sized from this limit, so their line lengths stay on the edges of a cut if it
// changes.
constexpr std::uint64_t M = PagedText::MaxRowBytes;

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
        // An offset at or past the end reads nothing. The check must come first, since the
        // unsigned subtraction below would wrap for an offset beyond the size.
        if (offset >= bytes_.size()) return 0;
        std::size_t taken = std::min<std::size_t>(count, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, taken);
        bytesRead += taken;
        return taken;
    }
    // Counts the bytes handed out, not the calls, so a test can tell whether any part was read
    // twice. Tests may reset it between steps.
    std::uint64_t bytesRead = 0;

  private:
    std::string bytes_;
};

// A file of any size without memory behind it: "line N" lines of 16 bytes each.
class GeneratedSource final : public ByteSource {
  public:
    explicit GeneratedSource(std::uint64_t size) : size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
        std::size_t taken =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
        for (std::size_t index = 0; index < taken; ++index) {
            std::uint64_t at = offset + index;
            // Each line is 15 equal letters and a line feed. Bytes 0 to 14 are a, byte 15 ends the
            // line, bytes 16 to 30 are b, and after z the letters start again at byte 416.
            buffer[index] = at % 16 == 15 ? '\n' : static_cast<char>('a' + at / 16 % 26);
        }
        bytesRead += taken;
        return taken;
    }
    std::uint64_t bytesRead = 0;

  private:
    std::uint64_t size_;
};

// Walks from offset 0 by following each row's next offset, giving the reference that the other
// lookups are compared with. The row is taken before the end is tested, so an empty text still
// yields one row, while a final line end adds no empty row after it.
std::vector<TextRow> forwardRows(PagedText& text) {
    std::vector<TextRow> rows;
    for (std::uint64_t at = 0;;) {
        rows.push_back(text.rowAt(at));
        at = rows.back().next;
        if (at >= text.size()) return rows;
    }
}

struct Case {
    const char* name;
    std::string bytes;
};

std::vector<Case> cases() {
    std::string noLineEnds(5 * M + 17, 'x');
    // These lines fill one row and two rows exactly, so the line end is the first byte beyond a
    // full row.
    std::string exactRows = std::string(M, 'a') + "\n" + std::string(2 * M, 'b') + "\n";
    std::string mixed;
    for (int line = 0; line < 300; ++line)
        mixed += std::string(static_cast<std::size_t>(line * 37 % 3000), 'y') +
                 (line % 3 == 0 ? "\r\n" : "\n");
    // A line that ends where a cut would fall: no empty row after it.
    std::string endOnCut = std::string(2 * M, 'z') + "\n" + "tail";
    return {
        {"empty", ""},
        {"one byte", "a"},
        {"one line with its end", "a\n"},
        {"CR LF lines, no final end", "one\r\ntwo\r\nthree"},
        {"empty lines", "\n\n\n"},
        {"a lone CR stays in its line", "a\rb\n"},
        {"no line ends at all", noLineEnds},
        {"lines of one and two row lengths", exactRows},
        {"lines of every length", mixed},
        {"a line ending on a cut", endOnCut},
    };
}

TEST(PagedText, BackwardWalksAndLookupsAgreeWithTheForwardWalk) {
    for (const Case& testCase : cases()) {
        SCOPED_TRACE(testCase.name);
        MemorySource source(testCase.bytes);
        PagedText text(source);
        std::vector<TextRow> rows = forwardRows(text);
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const TextRow& row = rows[index];
            // A row may span up to 2 * M bytes, its line end included.
            EXPECT_LT(row.next - row.start, 2 * M + 1) << "row " << index;
            auto previous = text.previousRowStart(row.start);
            // Only the first row has nothing before it. For the others, ASSERT stops the test
            // before an empty result could be dereferenced.
            if (index == 0) {
                EXPECT_FALSE(previous);
            } else {
                ASSERT_TRUE(previous) << "row " << index;
                EXPECT_EQ(*previous, rows[index - 1].start) << "row " << index;
            }
            // Every byte from the row's start up to the next row belongs to it, including the CR
            // and LF that are not displayed.
            for (std::uint64_t offset = row.start; offset < row.next; ++offset)
                ASSERT_EQ(text.rowHolding(offset), row.start) << "offset " << offset;
        }
        EXPECT_EQ(text.lastRowStart(), rows.back().start);
    }
}

TEST(PagedText, RowsShowTheLineWithoutItsEnd) {
    MemorySource source("one\r\ntwo\n\nlast");
    PagedText text(source);
    std::vector<std::string> shown;
    std::vector<bool> ends;
    for (const TextRow& row : forwardRows(text)) {
        shown.push_back(text.rowBytes(row));
        ends.push_back(row.endsLine);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "", "last"}));
    // The last row is false because the text stops without a line end. The empty third line still
    // counts as ended.
    EXPECT_EQ(ends, (std::vector<bool>{true, true, true, false}));
}

TEST(PagedText, ShortLinesAreNeverCut) {
    std::string bytes;
    // With its line feed each line takes exactly M bytes, the longest that fills no more than one
    // row's limit.
    for (int line = 0; line < 200; ++line) bytes += std::string(M - 1, 'q') + "\n";
    MemorySource source(bytes);
    PagedText text(source);
    for (const TextRow& row : forwardRows(text)) ASSERT_TRUE(row.endsLine) << row.start;
}

TEST(PagedText, FindIgnoresCaseAcrossReadsAndCountsTheLinesPassed) {
    auto always = [] { return true; };
    bool stopped = false;
    // A search reads a MiB at a time: a match anywhere around the seams is found.
    for (std::size_t at = (1 << 20) - 8; at <= (1 << 20) + 8; ++at) {
        std::string bytes((1 << 20) + 64, 'x');
        for (std::size_t line = 100; line < bytes.size(); line += 100) bytes[line] = '\n';
        bytes.replace(at, 6, "NeEdLe");
        MemorySource source(bytes);
        PagedText text(source);
        auto hit = text.find("needle", 0, always, stopped);
        ASSERT_TRUE(hit) << at;
        EXPECT_EQ(hit->offset, at);
        // Line feeds stand at 100, 200 and so on, and those before the hit are counted. For at =
        // 1048576 that is 1048575 / 100 = 10485, the last one being at 1048500.
        EXPECT_EQ(hit->lineEnds, (at - 1) / 100) << at;
        // Clears what the first search read, so the count below covers only the second.
        source.bytesRead = 0;
        // Starting one byte past the hit must miss it, so this search runs to the end of the text.
        EXPECT_FALSE(text.find("NEEDLE", at + 1, always, stopped)) << at;
        EXPECT_EQ(source.bytesRead, bytes.size() - at - 1) << "read straight through, once";
    }
    MemorySource source("a needle");
    PagedText text(source);
    // The callback refuses to go on, so the search gives up although the text holds a match. The
    // stopped flag is what tells this from a plain miss.
    EXPECT_FALSE(text.find(
        "needle", 0, [] { return false; }, stopped));
    EXPECT_TRUE(stopped);
}

TEST(PagedText, AHugeFileIsReadOnlyWhereItIsLookedAt) {
    constexpr std::uint64_t Size = std::uint64_t{64} << 30;  // 64 GiB, never stored
    GeneratedSource source(Size);
    PagedText text(source);
    std::uint64_t at = 0;
    for (int row = 0; row < 23; ++row) at = text.rowAt(at).next;
    EXPECT_EQ(at, 23u * 16);
    std::uint64_t last = text.lastRowStart();
    // The size is a multiple of 16, so the file ends with a full line whose line feed is its last
    // byte. The last row is that line, not an empty one after it.
    EXPECT_EQ(last, Size - 16);
    EXPECT_EQ(text.rowBytes(text.rowAt(last)).size(), 15u);
    for (int row = 0; row < 23; ++row) last = *text.previousRowStart(last);
    // 23 steps back from Size - 16 cover 23 * 16 = 368 bytes, ending at Size - 384.
    EXPECT_EQ(last, Size - 24 * 16);
    // The first page and the last page read a few blocks, not the file.
    EXPECT_LE(source.bytesRead, 4 * PagedText::BlockBytes);
}

}  // namespace
}  // namespace quorvex::programs
