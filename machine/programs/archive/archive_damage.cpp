/*
 * Describes in words what is damaged in a zip archive, working from its raw bytes.
 * describeDamage() finds the end record near the end of the file, loads the central directory it
 * points to, parses the entries one after another and then checks them for equal names and
 * overlapping data. The first problem met is the answer; an empty string means that no problem was
 * found or that the archive is left to libzip.
 */
#include "machine/programs/archive/archive_damage.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/programs/archive/central_directory.h"
#include "machine/programs/archive/screen_lines.h"
#include "machine/programs/archive/zip_records.h"

namespace quorvex::archive {

namespace {

constexpr std::string_view EndSignature{"PK\x05\x06", 4}, LocalSignature{"PK\x03\x04", 4};
constexpr std::size_t MostComment = 65535;
// A central directory larger than this is left to libzip's own words.
constexpr std::uint64_t MostCentralBytes = std::uint64_t{256} << 20;

const std::string CutShort = "is damaged: its central directory is cut short";

std::string readBytes(const ArchiveBytes& read, std::uint64_t offset, std::size_t count) {
    // A read that gives fewer bytes shortens the string, so callers can tell a short read by its
    // size.
    std::string bytes(count, '\0');
    bytes.resize(read(offset, bytes.data(), count));
    return bytes;
}

struct Entry {
    std::string name;
    std::uint64_t offset = 0;  // of its local header
    std::uint64_t end = 0;     // just past its data, as far as the directory tells
};

// The zip64 value for a field that holds 0xFFFFFFFF: the `index`th 8 bytes of its extra field.
std::optional<std::uint64_t> zip64Value(std::string_view extra, std::size_t index) {
    std::optional<std::string_view> data = zip64Data(extra);
    // Index 1 needs 16 bytes: the value before it and its own.
    if (!data || data->size() < 8 * (index + 1)) return std::nullopt;
    return littleEndian(*data, 8 * index, 8);
}

// One central directory entry at `at`, moved past; nothing when the directory ends first, the
// reason when it is damaged.
struct Parsed {
    std::optional<Entry> entry;
    std::string damage;
};

Parsed parseEntry(std::string_view directory, std::size_t& at) {
    std::optional<CentralFields> central =
        at <= directory.size() ? parseCentralFields(directory.substr(at)) : std::nullopt;
    if (!central) return {std::nullopt, CutShort};
    std::size_t nameLength = central->nameLength;
    std::size_t next = at + CentralBytes + central->variableBytes();
    if (next > directory.size()) return {std::nullopt, CutShort};
    Entry entry;
    entry.name = std::string(directory.substr(at + CentralBytes, nameLength));
    std::string_view extra = directory.substr(at + CentralBytes + nameLength, central->extraLength);
    std::uint64_t fields[3] = {central->size, central->packedSize, central->localHeader};
    // The zip64 field holds only the values marked unknown, in this order.
    std::size_t given = 0;
    // With only the packed size and the place marked, `given` is 0 for the former and 1 for the
    // latter.
    for (std::size_t index = 0; index < 3; ++index) {
        if (fields[index] != Zip64Marked) continue;
        std::optional<std::uint64_t> value = zip64Value(extra, given++);
        if (!value)
            return {std::nullopt, std::string("is damaged: the ") + (index < 2 ? "size" : "place") +
                                      " of " + printable(entry.name) + " is missing (FFFFFFFF)"};
        fields[index] = *value;
    }
    entry.offset = fields[2];
    // The local header's own extra field is not counted, so the real end may lie further on. A
    // 5-byte name and 100 packed bytes give the place plus LocalHeaderBytes + 105.
    entry.end = fields[2] + LocalHeaderBytes + nameLength + fields[1];
    at = next;
    return {entry, ""};
}

std::string describeEntries(std::vector<Entry> entries) {
    // Sorting brings equal names side by side, so comparing neighbours finds any duplicate.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& left, const Entry& right) { return left.name < right.name; });
    for (std::size_t index = 1; index < entries.size(); ++index)
        if (entries[index].name == entries[index - 1].name)
            return "is damaged: two entries are named " + printable(entries[index].name);
    // In order of place, neighbours are enough again: an entry that runs into a later one also
    // runs into the one right after it. The stable sort keeps entries at the same place in name
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& left, const Entry& right) {
        return left.offset < right.offset;
    });
    for (std::size_t index = 1; index < entries.size(); ++index)
        if (entries[index].offset < entries[index - 1].end)
            return "is damaged: entries " + printable(entries[index - 1].name) + " and " +
                   printable(entries[index].name) + " overlap";
    return "";
}

}  // namespace

std::string describeDamage(const ArchiveBytes& read, std::uint64_t size) {
    // A comment of up to 65535 bytes can follow the end record, so the search needs no more than
    // this; a smaller file is read whole.
    std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, EndBytes + MostComment));
    std::string tail = readBytes(read, size - tailSize, tailSize);
    // The end record: the last signature whose comment fits in what follows it.
    std::optional<std::size_t> found;
    EndFields fields;
    // Searches backwards, so a signature inside the comment is met first and passed over unless a
    // record with a fitting comment length starts there. At 0 the search stops, as at - 1 would
    // wrap round.
    for (std::size_t at = tail.rfind(EndSignature); at != std::string::npos && !found;
         at = at == 0 ? std::string::npos : tail.rfind(EndSignature, at - 1)) {
        std::optional<EndFields> candidate = parseEndFields(std::string_view(tail).substr(at));
        if (candidate && at + EndBytes + candidate->commentLength <= tail.size()) {
            found = at;
            fields = *candidate;
        }
    }
    if (!found) {
        return readBytes(read, 0, LocalSignature.size()) == LocalSignature
                   ? "is cut short: its central directory is missing"
                   : "is not a zip file";
    }
    std::uint64_t end = size - tailSize + *found;
    std::uint64_t count = fields.entries, directorySize = fields.directorySize,
                  directoryOffset = fields.directoryOffset;
    // A zip64 archive's records are left to libzip.
    if (fields.zip64()) return "";
    if (directoryOffset + directorySize > end) return CutShort;
    // Empty here means no verdict, not that the directory was checked.
    if (directorySize > MostCentralBytes) return "";
    std::string directory =
        readBytes(read, directoryOffset, static_cast<std::size_t>(directorySize));
    if (directory.size() < directorySize) return CutShort;
    std::vector<Entry> entries;
    std::size_t at = 0;
    // The count comes from the end record; parseEntry moves `at` to the next entry, and only on
    // success.
    for (std::uint64_t index = 0; index < count; ++index) {
        Parsed parsed = parseEntry(directory, at);
        if (!parsed.entry) return parsed.damage;
        entries.push_back(std::move(*parsed.entry));
    }
    return describeEntries(std::move(entries));
}

}  // namespace quorvex::archive
