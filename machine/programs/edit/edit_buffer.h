#pragma once
// The text EDIT holds: the file's bytes as they were read, line ends included, so a file is
// written back byte for byte as it was read except where it was edited. The bytes lie in one
// block with a gap at the last edit, so typing moves only the bytes between two edits and the
// text takes little more memory than the file; each line is known by where it starts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::programs {

enum class LineEnd { None, LineFeed, CarriageReturnLineFeed };

struct TextPosition {
    std::size_t line = 0;   // from 0
    std::size_t index = 0;  // a byte of the line, or its length for the end of the line
    bool operator==(const TextPosition&) const = default;
};

class EditBuffer {
  public:
    // An empty text: one empty line. New lines end in CR LF.
    EditBuffer();
    // The bytes of a file (less than 4 GiB). Lines end at LF; a CR just before it belongs to
    // the line end. The text after the last line end is the last line (empty when the file
    // ends in one). Room the string has beyond its bytes is the first gap.
    explicit EditBuffer(std::string bytes);
    // The room worth reserving beyond a text of `size` bytes, so the first edits need no copy.
    static std::size_t roomFor(std::size_t size);

    // Every byte of the text, valid until the next edit.
    std::string_view bytes();
    std::size_t lineCount() const { return starts_.size(); }
    // The bytes of a line without its line end, valid until the next call or edit.
    std::string_view line(std::size_t index) const;
    // The line end that Enter gives: the one of the line split, else the file's first one.
    LineEnd newLineEnd() const { return newLineEnd_; }

    // Editing at a position; each returns where the cursor goes. Bytes typed are never LF.
    TextPosition insert(TextPosition at, char byte);
    TextPosition overwrite(TextPosition at, char byte);
    TextPosition splitLine(TextPosition at);
    // Removes the byte before `at`, joining with the line above at the start of a line.
    TextPosition deleteBefore(TextPosition at);
    // Removes the byte at `at`, joining the next line at the end of a line.
    TextPosition deleteAt(TextPosition at);

    // `at` moved onto the text: its line within the lines, its index within the line.
    TextPosition clamp(TextPosition at) const;

  private:
    std::size_t size() const { return text_.size() - (gapEnd_ - gapStart_); }
    char byteAt(std::size_t offset) const;
    // Where the bytes of a line begin and where its text ends (before its line end).
    std::size_t startOf(std::size_t line) const { return starts_[line]; }
    std::size_t textEndOf(std::size_t line) const;
    std::size_t lineEndLength(std::size_t line) const;  // 0 for the last line, 1 or 2
    void moveGap(std::size_t offset) const;
    void insertBytes(std::size_t offset, std::string_view bytes);
    void eraseBytes(std::size_t offset, std::size_t count);
    // Moves the starts of the lines from `first` on by `bytes`.
    void shiftStarts(std::size_t first, std::ptrdiff_t bytes);

    // The bytes before the gap, the gap, then the rest. Reading a line may move the gap (so
    // the line's bytes lie together), which changes no byte of the text.
    mutable std::string text_;
    mutable std::size_t gapStart_ = 0, gapEnd_ = 0;
    std::vector<std::uint32_t> starts_;  // the offset of each line in the text
    LineEnd newLineEnd_ = LineEnd::CarriageReturnLineFeed;
};

}  // namespace quorvex::programs
