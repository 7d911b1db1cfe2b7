#pragma once
// A file seen as the lines of a viewer, read in blocks on demand and never whole: only a few
// blocks are held at a time, so the first page of a file of any size shows at once and its
// last page is found by reading backwards from the end.
//
// The file's lines end at LF (a CR before it is part of the line end). A line longer than
// twice MaxRowBytes is cut into rows: a row also ends at each offset that is a multiple of
// MaxRowBytes with no LF in the MaxRowBytes before it. Every row boundary is so decided by the
// bytes near it, which lets the viewer step back from anywhere without reading the line from
// its start; lines shorter than MaxRowBytes are never cut.
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/programs/files/byte_source.h"

namespace quorvex::programs {

struct TextRow {
    std::uint64_t start = 0;  // first byte
    std::uint64_t end = 0;    // after the last byte shown (before CR LF or LF)
    std::uint64_t next = 0;   // where the next row starts; the file's size after the last row
    bool endsLine = false;    // the row ends with a line end (the next row is a new line)
};

struct SearchHit {
    std::uint64_t offset = 0;    // first byte of the match
    std::uint64_t lineEnds = 0;  // LF bytes between the search's start and the match
};

class PagedText {
  public:
    static constexpr std::uint64_t MaxRowBytes = 1024;
    static constexpr std::size_t BlockBytes = 64 * 1024;
    static constexpr std::size_t HeldBlocks = 16;

    explicit PagedText(ByteSource& source);

    std::uint64_t size() const { return size_; }
    // The row starting at `start`, which must be a row start below size() (or 0).
    TextRow rowAt(std::uint64_t start);
    // The start of the last row beginning before `offset`; nothing when offset is 0.
    std::optional<std::uint64_t> previousRowStart(std::uint64_t offset);
    // The start of the row holding the byte at `offset`.
    std::uint64_t rowHolding(std::uint64_t offset);
    // The start of the last row (0 for an empty file).
    std::uint64_t lastRowStart();
    // Whether a new line starts at `offset` (a row start): the file's start, or after an LF.
    bool startsLine(std::uint64_t offset);
    // The LF bytes in [from, to), read a large block at a time past the held ones.
    std::uint64_t countLineFeeds(std::uint64_t from, std::uint64_t to);
    // The row's bytes as stored, without its line end.
    std::string rowBytes(const TextRow& row);
    // The next match of `needle` at or after `from`, ignoring the case of ASCII letters.
    // `keepGoing` is asked between blocks and may stop the search (nothing is found then);
    // `stopped` says it did.
    std::optional<SearchHit> find(std::string_view needle, std::uint64_t from,
                                  const std::function<bool()>& keepGoing, bool& stopped);

  private:
    // The held block containing `offset`, read when it is not held; empty past the end.
    std::string_view blockAt(std::uint64_t offset);
    char byteAt(std::uint64_t offset);
    bool hasLineFeed(std::uint64_t from, std::uint64_t to);
    std::optional<std::uint64_t> firstLineFeed(std::uint64_t from, std::uint64_t to);
    std::optional<std::uint64_t> lastLineFeed(std::uint64_t from, std::uint64_t to);
    // A cut of a long line starts a row at `offset`.
    bool isCut(std::uint64_t offset);

    struct Block {
        std::uint64_t index = 0;
        std::string bytes;
    };
    ByteSource& source_;
    std::uint64_t size_ = 0;
    std::list<Block> blocks_;  // most recently used first
};

}  // namespace quorvex::programs
