/*
 * Reads a zip archive's central directory straight from its bytes, through a caller-supplied read
 * function. The end record is sought in the archive's tail first, because it tells where the
 * directory lies and how many records it has; ZIP64 records replace those values where needed. The
 * directory is then walked in blocks, and each record is completed from its extra field and
 * checked before the visitor sees it. Local headers are parsed separately, from bytes the caller
 * has already read.
 */
#include "machine/programs/archive/central_directory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "machine/programs/archive/zip_records.h"

namespace quorvex::archive {

namespace {

constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::size_t Zip64EndBytes = 56, Zip64LocatorBytes = 20;
constexpr std::size_t LongestComment = 0xffff;
constexpr std::size_t BlockBytes = 1 << 20;

// A short read counts as failure, so callers can use fixed offsets in the result without checking
// its length again.
std::optional<std::string> readExactly(const ReadAt& readAt, std::uint64_t offset,
                                       std::size_t count) {
    std::string bytes(count, '\0');
    if (readAt(offset, bytes.data(), count) != count) return std::nullopt;
    return bytes;
}

struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// The end record nearest the end whose comment ends the archive, and the ZIP64 one it names.
std::optional<Directory> findDirectory(const ReadAt& readAt, std::uint64_t archiveSize) {
    if (archiveSize < EndBytes) return std::nullopt;
    // The comment's length is a 16-bit field, so the end record cannot start earlier than this. An
    // archive shorter than that span is read whole, and the minimum keeps the subtraction from
    // wrapping.
    std::uint64_t tailStart =
        archiveSize - std::min<std::uint64_t>(archiveSize, EndBytes + LongestComment);
    std::optional<std::string> tail =
        readExactly(readAt, tailStart, static_cast<std::size_t>(archiveSize - tailStart));
    if (!tail) return std::nullopt;
    // Counts down from the last place where a whole end record fits to 0 inclusive. The test comes
    // before the decrement, so the unsigned index never goes below zero inside the loop.
    for (std::size_t at = tail->size() - EndBytes + 1; at-- > 0;) {
        std::optional<EndFields> end = parseEndFields(std::string_view(*tail).substr(at));
        // The signature can also turn up by chance in data or in a comment. A match counts only if
        // its own comment length reaches exactly to the end of the archive.
        if (!end || at + EndBytes + end->commentLength != tail->size()) continue;
        Directory directory{end->entries, end->directorySize, end->directoryOffset};
        std::uint64_t endAt = tailStart + at;
        if (end->zip64()) {
            if (endAt < Zip64LocatorBytes) return std::nullopt;
            // The locator sits directly before the end record. It is read from the archive, not
            // taken from the tail, since it may begin before the tail does.
            std::optional<std::string> locator =
                readExactly(readAt, endAt - Zip64LocatorBytes, Zip64LocatorBytes);
            if (!locator || littleEndian(*locator, 0, 4) != Zip64LocatorSignature)
                return std::nullopt;
            std::uint64_t recordAt = littleEndian(*locator, 8, 8);
            // Compared by subtraction because recordAt comes from the archive: recordAt +
            // Zip64EndBytes could overflow and pass the test.
            if (recordAt > archiveSize || archiveSize - recordAt < Zip64EndBytes)
                return std::nullopt;
            std::optional<std::string> record = readExactly(readAt, recordAt, Zip64EndBytes);
            if (!record || littleEndian(*record, 0, 4) != Zip64EndSignature) return std::nullopt;
            directory = {littleEndian(*record, 32, 8), littleEndian(*record, 40, 8),
                         littleEndian(*record, 48, 8)};
        }
        // The directory must lie wholly inside the archive. With 1000 bytes, an offset of 900 and
        // a size of 200 fail, since only 100 bytes remain.
        if (directory.offset > archiveSize || archiveSize - directory.offset < directory.size)
            return std::nullopt;
        return directory;
    }
    return std::nullopt;
}

// The ZIP64 extra field's values for the fields the record marks as too large for it.
bool applyZip64(std::string_view extra, CentralRecord& record) {
    std::optional<std::string_view> data = zip64Data(extra);
    if (!data) return false;
    std::size_t at = 0;
    // The order is fixed by the format, and only marked fields have a value in the extra data. If
    // just packedSize and localHeader are marked, their values are at 0 and 8, so the offset moves
    // on only for a field that was filled.
    for (std::uint64_t* field : {&record.size, &record.packedSize, &record.localHeader}) {
        if (*field != Zip64Marked) continue;
        if (data->size() < at + 8) return false;
        *field = littleEndian(*data, at, 8);
        at += 8;
    }
    return true;
}

// Reads the directory a block at a time, however many records it holds.
class BlockReader {
  public:
    BlockReader(const ReadAt& readAt, std::uint64_t start, std::uint64_t end)
        : readAt_(readAt), position_(start), end_(end) {}

    // The next `count` bytes, valid until the next call; nothing past the directory's end.
    std::optional<std::string_view> next(std::size_t count) {
        // The position starts no later than the end and never passes it, so this subtraction
        // cannot wrap.
        if (end_ - position_ < count) return std::nullopt;
        if (position_ < blockAt_ || position_ + count > blockAt_ + block_.size()) {
            // A refill starts at the current position, so a record cut by the old block's edge is
            // read again whole. A request larger than BlockBytes enlarges the block, and the
            // directory's end limits it.
            std::size_t length = static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max(count, BlockBytes), end_ - position_));
            block_.resize(length);
            if (readAt_(position_, block_.data(), length) != length) return std::nullopt;
            blockAt_ = position_;
        }
        std::string_view bytes(block_.data() + (position_ - blockAt_), count);
        position_ += count;
        return bytes;
    }

  private:
    const ReadAt& readAt_;
    std::uint64_t position_, end_;
    std::string block_;
    std::uint64_t blockAt_ = 0;
};

}  // namespace

// False means the directory was not found or a record was bad, which may come after some records
// were already visited. A visitor that returns false ends the walk early, and that still counts as
// success.
bool readCentralDirectory(const ReadAt& readAt, std::uint64_t archiveSize,
                          const std::function<bool(const CentralRecord&)>& visit) {
    std::optional<Directory> directory = findDirectory(readAt, archiveSize);
    if (!directory) return false;
    BlockReader reader(readAt, directory->offset, directory->offset + directory->size);
    std::string variable;
    for (std::uint64_t entry = 0; entry < directory->entries; ++entry) {
        // An entry count larger than the directory really holds ends here, because the reader
        // gives nothing past the directory's end.
        std::optional<std::string_view> fixed = reader.next(CentralBytes);
        std::optional<CentralFields> fields = fixed ? parseCentralFields(*fixed) : std::nullopt;
        if (!fields) return false;
        CentralRecord record;
        record.crc = fields->crc;
        record.packedSize = fields->packedSize;
        record.size = fields->size;
        record.localHeader = fields->localHeader;
        // The fixed part is parsed by now, since this call may replace the block it pointed into.
        // All the variable bytes are taken, even those not used below, so that the reader stands
        // at the next record.
        std::optional<std::string_view> rest = reader.next(fields->variableBytes());
        if (!rest) return false;
        variable.assign(*rest);
        record.name = std::string_view(variable).substr(0, fields->nameLength);
        if (!applyZip64(std::string_view(variable).substr(fields->nameLength, fields->extraLength),
                        record))
            return false;
        // Checked after the ZIP64 values are in, because until then the field may hold only the
        // marker.
        if (record.localHeader > archiveSize) return false;
        if (!visit(record)) return true;
    }
    return true;
}

// The two lengths are those of the name and the extra field, which come between the fixed header
// and the entry's data. They may differ from the central record's, so the data's start has to be
// worked out from these.
std::optional<LocalHeader> parseLocalHeader(std::string_view bytes) {
    if (bytes.size() < LocalHeaderBytes || littleEndian(bytes, 0, 4) != LocalSignature)
        return std::nullopt;
    return LocalHeader{static_cast<std::uint16_t>(littleEndian(bytes, 26, 2)),
                       static_cast<std::uint16_t>(littleEndian(bytes, 28, 2))};
}

}  // namespace quorvex::archive
