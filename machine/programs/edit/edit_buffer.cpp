/*
 * Holds a text for editing in one string with a gap at the place last worked on, so edits close
 * together move few bytes. Offsets outside the gap code count the text as if there were no gap. A
 * table beside it holds where each line starts, and each edit changes the bytes first and then
 * shifts the later starts to match. Positions given to the editing methods are clamped first, so
 * one past a line or past the text lands on the nearest end.
 */
#include "machine/programs/edit/edit_buffer.h"

#include <algorithm>
#include <cstring>

namespace quorvex::programs {

namespace {

// A full gap grows by at least this, or by a sixteenth of the text, so typing reallocates
// rarely and the text never holds much more than the file.
constexpr std::size_t MinimumGap = 64 * 1024;

std::string_view endBytes(LineEnd end) {
    switch (end) {
        case LineEnd::None:
            return "";
        case LineEnd::LineFeed:
            return "\n";
        case LineEnd::CarriageReturnLineFeed:
            return "\r\n";
    }
    return "";
}

}  // namespace

// There is always one line, even in an empty text; clamp() counts on it when it takes 1 from the
// number of lines.
EditBuffer::EditBuffer() : starts_{0} {}

// Up to 1 MB of text the minimum decides; 2 MB gets a gap of 128 KB.
std::size_t EditBuffer::roomFor(std::size_t size) {
    return std::max(MinimumGap, size / 16);
}

EditBuffer::EditBuffer(std::string bytes) : text_(std::move(bytes)), starts_{0} {
    gapStart_ = text_.size();
    text_.resize(text_.capacity());  // within what is reserved: nothing is copied
    gapEnd_ = text_.size();
    bool endSeen = false;
    // Only the bytes read are searched, not the gap behind them.
    std::string_view read(text_.data(), gapStart_);
    for (std::size_t at = read.find('\n'); at != std::string_view::npos;
         at = read.find('\n', at + 1)) {
        // The file's first line end sets the kind used for new ones: "a\r\nb\nc" gives CR LF.
        if (!endSeen) {
            newLineEnd_ = at > 0 && text_[at - 1] == '\r' ? LineEnd::CarriageReturnLineFeed
                                                          : LineEnd::LineFeed;
            endSeen = true;
        }
        starts_.push_back(static_cast<std::uint32_t>(at + 1));
    }
}

// Bytes from the gap on lie further back by its length: with a gap from 3 to 10, offset 3 is found
// at 10.
char EditBuffer::byteAt(std::size_t offset) const {
    return offset < gapStart_ ? text_[offset] : text_[offset + (gapEnd_ - gapStart_)];
}

std::size_t EditBuffer::lineEndLength(std::size_t line) const {
    if (line + 1 >= starts_.size()) return 0;
    // The length test keeps an empty line from taking a CR that lies before its own start.
    std::size_t next = starts_[line + 1];
    // The LF, and a CR before it that is the line's own.
    return next >= starts_[line] + 2 && byteAt(next - 2) == '\r' ? 2 : 1;
}

std::size_t EditBuffer::textEndOf(std::size_t line) const {
    if (line + 1 >= starts_.size()) return size();
    return starts_[line + 1] - lineEndLength(line);
}

// Changes only where the bytes lie, never the text, which is why const methods may call it. Views
// handed out earlier may no longer hold their line afterwards.
void EditBuffer::moveGap(std::size_t offset) const {
    if (offset < gapStart_) {
        std::size_t count = gapStart_ - offset;
        std::memmove(&text_[gapEnd_ - count], &text_[offset], count);
        gapStart_ -= count;
        gapEnd_ -= count;
    } else if (offset > gapStart_) {
        std::size_t count = offset - gapStart_;
        std::memmove(&text_[gapStart_], &text_[gapEnd_], count);
        gapStart_ += count;
        gapEnd_ += count;
    }
}

// With the gap at the end the text is one unbroken run. The view holds until the next edit or move
// of the gap.
std::string_view EditBuffer::bytes() {
    moveGap(size());
    return std::string_view(text_.data(), size());
}

// The view lasts only until the gap moves again, and asking for another line can already do that.
std::string_view EditBuffer::line(std::size_t index) const {
    std::size_t start = startOf(index), end = textEndOf(index);
    // The line's bytes together: the gap moved to whichever of its ends is nearer.
    if (start < gapStart_ && gapStart_ < end)
        moveGap(gapStart_ - start < end - gapStart_ ? start : end);
    const char* first = &text_[0] + (start < gapStart_ ? start : start + (gapEnd_ - gapStart_));
    return std::string_view(first, end - start);
}

void EditBuffer::insertBytes(std::size_t offset, std::string_view bytes) {
    if (gapEnd_ - gapStart_ < bytes.size()) {
        std::size_t grown = std::max(bytes.size(), roomFor(size()));
        std::string wider;
        // The new string is built with the wider gap in the same place; moveGap() then takes it to
        // the offset.
        wider.reserve(text_.size() + grown);
        wider.append(text_, 0, gapStart_);
        wider.append(gapEnd_ - gapStart_ + grown, '\0');
        wider.append(text_, gapEnd_, std::string::npos);
        gapEnd_ += grown;
        text_ = std::move(wider);
    }
    moveGap(offset);
    std::memcpy(&text_[gapStart_], bytes.data(), bytes.size());
    gapStart_ += bytes.size();
}

// Nothing is wiped: the gap just widens over the bytes after it. The caller sees to it that they
// exist.
void EditBuffer::eraseBytes(std::size_t offset, std::size_t count) {
    moveGap(offset);
    gapEnd_ += count;
}

void EditBuffer::shiftStarts(std::size_t first, std::ptrdiff_t bytes) {
    for (std::size_t line = first; line < starts_.size(); ++line)
        starts_[line] =
            static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(starts_[line]) + bytes);
}

TextPosition EditBuffer::clamp(TextPosition at) const {
    at.line = std::min(at.line, starts_.size() - 1);
    at.index = std::min(at.index, textEndOf(at.line) - startOf(at.line));
    return at;
}

// Adds no line start, so a line feed must go through splitLine().
TextPosition EditBuffer::insert(TextPosition at, char byte) {
    at = clamp(at);
    insertBytes(startOf(at.line) + at.index, std::string_view(&byte, 1));
    shiftStarts(at.line + 1, 1);
    return TextPosition{at.line, at.index + 1};
}

// At the end of a line it inserts, so typing over never eats the line end.
TextPosition EditBuffer::overwrite(TextPosition at, char byte) {
    at = clamp(at);
    std::size_t offset = startOf(at.line) + at.index;
    if (offset == textEndOf(at.line)) return insert(at, byte);
    moveGap(offset);
    text_[gapEnd_] = byte;
    return TextPosition{at.line, at.index + 1};
}

TextPosition EditBuffer::splitLine(TextPosition at) {
    at = clamp(at);
    // The line keeps its own end if it has one, so a split never mixes a file's line ends;
    // the part after the cursor keeps it too.
    std::size_t ownEnd = lineEndLength(at.line);
    std::string_view end =
        ownEnd == 0 ? endBytes(newLineEnd_)
                    : endBytes(ownEnd == 2 ? LineEnd::CarriageReturnLineFeed : LineEnd::LineFeed);
    std::size_t offset = startOf(at.line) + at.index;
    insertBytes(offset, end);
    // The later starts are shifted before the new one is put in, as that one is already right.
    // Splitting "abcd\r\nef" after "ab" turns the starts 0, 6 into 0, 8 and then 0, 4, 8.
    shiftStarts(at.line + 1, static_cast<std::ptrdiff_t>(end.size()));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(at.line) + 1,
                   static_cast<std::uint32_t>(offset + end.size()));
    return TextPosition{at.line + 1, 0};
}

TextPosition EditBuffer::deleteBefore(TextPosition at) {
    at = clamp(at);
    if (at.index > 0) {
        eraseBytes(startOf(at.line) + at.index - 1, 1);
        shiftStarts(at.line + 1, -1);
        return TextPosition{at.line, at.index - 1};
    }
    if (at.line == 0) return at;
    // The index is larger than any line, so clamp() brings it to the end of the line above, where
    // deleteAt() removes the line end.
    TextPosition joined = clamp({at.line - 1, std::string::npos});
    deleteAt(joined);
    return joined;
}

TextPosition EditBuffer::deleteAt(TextPosition at) {
    at = clamp(at);
    std::size_t offset = startOf(at.line) + at.index;
    if (offset < textEndOf(at.line)) {
        eraseBytes(offset, 1);
        shiftStarts(at.line + 1, -1);
        return at;
    }
    std::size_t endLength = lineEndLength(at.line);
    if (endLength == 0) return at;  // the end of the last line
    // The two lines become one, with the second one's line end.
    eraseBytes(offset, endLength);
    // The second line's start goes first, then the shift covers those after it: joining the first
    // two lines of "ab\r\ncd\r\nef" turns 0, 4, 8 into 0, 8 and then 0, 6.
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(at.line) + 1);
    shiftStarts(at.line + 1, -static_cast<std::ptrdiff_t>(endLength));
    return at;
}

}  // namespace quorvex::programs
