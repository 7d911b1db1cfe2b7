#pragma once
// The text EDIT holds: its lines, each with the line end that followed it in the file, so a
// file is written back byte for byte as it was read except where it was edited.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::programs {

enum class LineEnd { None, LineFeed, CarriageReturnLineFeed };

struct TextLine {
    std::string text;             // the bytes of the line, without its line end
    LineEnd end = LineEnd::None;  // what follows it; None only for the last line
};

struct TextPosition {
    std::size_t line = 0;   // from 0
    std::size_t index = 0;  // a byte of the line, or its length for the end of the line
    bool operator==(const TextPosition&) const = default;
};

class EditBuffer {
  public:
    // An empty text: one empty line. New lines end in CR LF.
    EditBuffer();
    // The bytes of a file. Lines end at LF; a CR just before it belongs to the line end. The
    // text after the last line end is the last line (empty when the file ends in one).
    explicit EditBuffer(std::string_view bytes);

    std::string bytes() const;
    std::size_t lineCount() const { return lines_.size(); }
    const std::string& line(std::size_t index) const { return lines_[index].text; }
    // The line end that Enter gives: the one of the line split, else the file's first one.
    LineEnd newLineEnd() const { return newLineEnd_; }

    // Editing at a position; each returns where the cursor goes.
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
    std::vector<TextLine> lines_;
    LineEnd newLineEnd_ = LineEnd::CarriageReturnLineFeed;
};

}  // namespace quorvex::programs
