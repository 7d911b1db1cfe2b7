#include "machine/programs/edit/edit_buffer.h"

#include <algorithm>

namespace quorvex::programs {

namespace {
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

EditBuffer::EditBuffer() : lines_(1) {}

EditBuffer::EditBuffer(std::string_view bytes) {
    bool endSeen = false;
    for (;;) {
        std::size_t lineFeed = bytes.find('\n');
        if (lineFeed == std::string_view::npos) {
            lines_.push_back(TextLine{std::string(bytes), LineEnd::None});
            break;
        }
        std::string_view text = bytes.substr(0, lineFeed);
        LineEnd end = LineEnd::LineFeed;
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
            end = LineEnd::CarriageReturnLineFeed;
        }
        if (!endSeen) newLineEnd_ = end;
        endSeen = true;
        lines_.push_back(TextLine{std::string(text), end});
        bytes.remove_prefix(lineFeed + 1);
    }
}

std::string EditBuffer::bytes() const {
    std::size_t size = 0;
    for (const TextLine& line : lines_) size += line.text.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const TextLine& line : lines_) {
        bytes += line.text;
        bytes += endBytes(line.end);
    }
    return bytes;
}

TextPosition EditBuffer::clamp(TextPosition at) const {
    at.line = std::min(at.line, lines_.size() - 1);
    at.index = std::min(at.index, lines_[at.line].text.size());
    return at;
}

TextPosition EditBuffer::insert(TextPosition at, char byte) {
    at = clamp(at);
    lines_[at.line].text.insert(at.index, 1, byte);
    return TextPosition{at.line, at.index + 1};
}

TextPosition EditBuffer::overwrite(TextPosition at, char byte) {
    at = clamp(at);
    std::string& text = lines_[at.line].text;
    if (at.index == text.size()) return insert(at, byte);
    text[at.index] = byte;
    return TextPosition{at.line, at.index + 1};
}

TextPosition EditBuffer::splitLine(TextPosition at) {
    at = clamp(at);
    TextLine& line = lines_[at.line];
    // The line keeps its own end if it has one, so a split never mixes a file's line ends.
    LineEnd end = line.end == LineEnd::None ? newLineEnd_ : line.end;
    TextLine rest{line.text.substr(at.index), line.end};
    line.text.erase(at.index);
    line.end = end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at.line) + 1, std::move(rest));
    return TextPosition{at.line + 1, 0};
}

TextPosition EditBuffer::deleteBefore(TextPosition at) {
    at = clamp(at);
    if (at.index > 0) {
        lines_[at.line].text.erase(at.index - 1, 1);
        return TextPosition{at.line, at.index - 1};
    }
    if (at.line == 0) return at;
    TextPosition joined{at.line - 1, lines_[at.line - 1].text.size()};
    deleteAt(joined);
    return joined;
}

TextPosition EditBuffer::deleteAt(TextPosition at) {
    at = clamp(at);
    TextLine& line = lines_[at.line];
    if (at.index < line.text.size()) {
        line.text.erase(at.index, 1);
        return at;
    }
    if (at.line + 1 >= lines_.size()) return at;
    TextLine& next = lines_[at.line + 1];
    line.text += next.text;
    line.end = next.end;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at.line) + 1);
    return at;
}

}  // namespace quorvex::programs
