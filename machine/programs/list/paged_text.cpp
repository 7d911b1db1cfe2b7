/*
 * Turns a byte source into rows of text that can be stepped through in both directions and
 * searched. Row work goes through blockAt and its list of recently used blocks, while counting and
 * searching read straight from the source in larger pieces, so a long scan does not push those
 * blocks out. rowAt going forward and previousRowStart going back both ask isCut where a long line
 * is divided; without that shared rule the two directions would disagree about the rows.
 */
#include "machine/programs/list/paged_text.h"

#include <algorithm>
#include <cstring>

namespace quorvex::programs {

namespace {
constexpr std::uint64_t M = PagedText::MaxRowBytes;
// Rows are shorter than this, their line end included.
constexpr std::uint64_t LongestRow = 2 * M;
// How much a search reads at a time.
constexpr std::size_t SearchChunkBytes = 1 << 20;

char lowerAscii(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}
}  // namespace

// Keeps a reference, so the source must outlive this object.
PagedText::PagedText(ByteSource& source) : source_(source), size_(source.size()) {}

// A held block moves to the front by relinking its list node, so its bytes stay where they are.
// The view returned points into that block and dies with it, once HeldBlocks other blocks have
// been read without this one being used again.
std::string_view PagedText::blockAt(std::uint64_t offset) {
    std::uint64_t index = offset / BlockBytes;
    for (auto block = blocks_.begin(); block != blocks_.end(); ++block) {
        if (block->index != index) continue;
        blocks_.splice(blocks_.begin(), blocks_, block);
        return blocks_.front().bytes;
    }
    std::uint64_t base = index * BlockBytes;
    if (base >= size_) return {};
    Block block{index, std::string(std::min<std::uint64_t>(BlockBytes, size_ - base), '\0')};
    // A short read shrinks the block, so callers must compare their position with its size instead
    // of assuming BlockBytes.
    block.bytes.resize(source_.readAt(base, block.bytes.data(), block.bytes.size()));
    blocks_.push_front(std::move(block));
    if (blocks_.size() > HeldBlocks) blocks_.pop_back();
    return blocks_.front().bytes;
}

char PagedText::byteAt(std::uint64_t offset) {
    std::string_view block = blockAt(offset);
    std::uint64_t within = offset % BlockBytes;
    return within < block.size() ? block[within] : '\0';
}

std::optional<std::uint64_t> PagedText::firstLineFeed(std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t position = from; position < to;) {
        std::string_view block = blockAt(position);
        std::uint64_t within = position % BlockBytes;
        if (within >= block.size()) return std::nullopt;  // the file ended early
        std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size() - within, to - position));
        const void* found = std::memchr(block.data() + within, '\n', length);
        if (found)
            return position + static_cast<std::uint64_t>(static_cast<const char*>(found) -
                                                         (block.data() + within));
        position += length;
    }
    return std::nullopt;
}

// Walks back block by block, using position - 1 because `to` itself is outside the range. From
// 70000 down to 60000 it looks at 65536 to 69999 first, then at 60000 to 65535.
std::optional<std::uint64_t> PagedText::lastLineFeed(std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t position = to; position > from;) {
        std::uint64_t base = (position - 1) / BlockBytes * BlockBytes;
        std::string_view block = blockAt(position - 1);
        std::uint64_t low = std::max(from, base);
        std::uint64_t high = std::min<std::uint64_t>(position, base + block.size());
        if (high > low) {
            const void* found =
                ::memrchr(block.data() + (low - base), '\n', static_cast<std::size_t>(high - low));
            if (found)
                return base +
                       static_cast<std::uint64_t>(static_cast<const char*>(found) - block.data());
        }
        position = low;
    }
    return std::nullopt;
}

bool PagedText::hasLineFeed(std::uint64_t from, std::uint64_t to) {
    return firstLineFeed(from, to).has_value();
}

// For a line starting at 100, offset 1024 is no cut, because the LF at 99 lies in the 1024 bytes
// before it; 2048 is one if the line runs past it.
bool PagedText::isCut(std::uint64_t offset) {
    if (offset == 0 || offset % M != 0 || offset >= size_) return false;
    // Never just before a line end, which would leave an empty row.
    return byteAt(offset) != '\n' && !hasLineFeed(offset - M, offset);
}

TextRow PagedText::rowAt(std::uint64_t start) {
    if (start >= size_) return TextRow{size_, size_, size_, false};
    std::uint64_t limit = std::min(size_, start + LongestRow);
    std::optional<std::uint64_t> lineFeed = firstLineFeed(start, limit);
    std::uint64_t stop = lineFeed.value_or(limit);
    // Begins at the first multiple of M after start, so a row that itself began at a cut does not
    // find its own start again: from 1024 the first offset tried is 2048.
    for (std::uint64_t cut = (start / M + 1) * M; cut < stop; cut += M)
        if (isCut(cut)) return TextRow{start, cut, cut, false};
    if (!lineFeed) return TextRow{start, limit, limit, false};
    std::uint64_t end = *lineFeed;
    // The test against start keeps an empty line from looking at the byte before it, which belongs
    // to another row or, at offset 0, does not exist.
    if (end > start && byteAt(end - 1) == '\r') --end;
    return TextRow{start, end, *lineFeed + 1, true};
}

// Finds where the line reaching back from offset starts, then prefers the last cut inside it: with
// 3000 bytes and no LF, offset 3000 gives 2048. If the window starts above 0 and has no LF, it is
// long enough to hold a cut, so its arbitrary start is not mistaken for a row start.
std::optional<std::uint64_t> PagedText::previousRowStart(std::uint64_t offset) {
    offset = std::min(offset, size_);
    if (offset == 0) return std::nullopt;
    std::uint64_t window = offset > LongestRow + 1 ? offset - LongestRow - 1 : 0;
    // An LF at offset - 1 ends the row wanted; the one before it starts that row.
    std::optional<std::uint64_t> lineFeed = lastLineFeed(window, offset - 1);
    std::uint64_t lineStart = lineFeed ? *lineFeed + 1 : window;
    for (std::uint64_t cut = (offset - 1) / M * M; cut >= lineStart && cut > 0; cut -= M)
        if (isCut(cut)) return cut;
    return lineStart;
}

// Asking for the last start before offset + 1 lets a row that begins exactly at offset be the
// answer, and leaves an LF with the row it ends.
std::uint64_t PagedText::rowHolding(std::uint64_t offset) {
    return previousRowStart(offset + 1).value_or(0);
}

std::uint64_t PagedText::lastRowStart() {
    return previousRowStart(size_).value_or(0);
}

bool PagedText::startsLine(std::uint64_t offset) {
    return offset == 0 || byteAt(offset - 1) == '\n';
}

std::uint64_t PagedText::countLineFeeds(std::uint64_t from, std::uint64_t to) {
    to = std::min(to, size_);
    std::string buffer(SearchChunkBytes, '\0');
    std::uint64_t count = 0;
    for (std::uint64_t position = from; position < to;) {
        std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - position));
        std::size_t got = source_.readAt(position, buffer.data(), wanted);
        if (got == 0) break;
        count += static_cast<std::uint64_t>(
            std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\n'));
        position += got;
    }
    return count;
}

std::string PagedText::rowBytes(const TextRow& row) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(row.end - row.start));
    for (std::uint64_t position = row.start; position < row.end;) {
        std::string_view block = blockAt(position);
        std::uint64_t within = position % BlockBytes;
        if (within >= block.size()) break;
        std::size_t length = static_cast<std::size_t>(
            std::min<std::uint64_t>(block.size() - within, row.end - position));
        bytes.append(block.substr(static_cast<std::size_t>(within), length));
        position += length;
    }
    return bytes;
}

std::optional<SearchHit> PagedText::find(std::string_view needle, std::uint64_t from,
                                         const std::function<bool()>& keepGoing, bool& stopped) {
    stopped = false;
    if (needle.empty()) return std::nullopt;
    std::string lowerNeedle(needle);
    std::transform(lowerNeedle.begin(), lowerNeedle.end(), lowerNeedle.begin(), lowerAscii);
    // One byte less than the needle: enough to complete a match begun in the previous read, but
    // too short to hold a whole one again.
    std::size_t overlap = lowerNeedle.size() - 1;
    // The buffer holds the bytes from `start`: the last `kept` of the previous read, so a
    // match across two reads is found, then the new ones. The file is read straight through.
    std::string buffer(overlap + SearchChunkBytes, '\0');
    std::uint64_t start = from;
    std::size_t kept = 0;
    std::uint64_t lineEnds = 0;  // LF bytes in [from, start)
    for (std::uint64_t next = from; next < size_;) {
        if (!keepGoing()) {
            stopped = true;
            return std::nullopt;
        }
        std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(SearchChunkBytes, size_ - next));
        // Here start + kept equals next on every pass, so the new bytes land right behind the kept
        // ones and a buffer index plus start is a file offset.
        std::size_t got = source_.readAt(next, buffer.data() + kept, wanted);
        if (got == 0) break;
        next += got;
        auto newBytes = buffer.begin() + static_cast<std::ptrdiff_t>(kept);
        std::transform(newBytes, newBytes + static_cast<std::ptrdiff_t>(got), newBytes, lowerAscii);
        std::size_t held = kept + got;
        const void* found = ::memmem(buffer.data(), held, lowerNeedle.data(), lowerNeedle.size());
        if (found) {
            auto within = static_cast<std::size_t>(static_cast<const char*>(found) - buffer.data());
            lineEnds += static_cast<std::uint64_t>(std::count(
                buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(within), '\n'));
            return SearchHit{start + within, lineEnds};
        }
        // Only bytes leaving the buffer are counted; the kept ones wait for a later pass, so no LF
        // counts twice. With a needle of 5 and 1048576 bytes held, 1048572 go and 4 stay.
        std::size_t dropped = held > overlap ? held - overlap : 0;
        lineEnds += static_cast<std::uint64_t>(std::count(
            buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(dropped), '\n'));
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(dropped),
                  buffer.begin() + static_cast<std::ptrdiff_t>(held), buffer.begin());
        kept = held - dropped;
        start += dropped;
    }
    return std::nullopt;
}

}  // namespace quorvex::programs
