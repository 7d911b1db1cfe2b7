#pragma once
// What a listing of a directory gives: its entries with their attributes, and how it is asked for.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::dos {

// Read-only is the host's write permission; hidden is a name beginning with a dot. Hidden,
// system and archive are also kept in the host file's extended attribute user.DOSATTRIB,
// where the host file system has them, as other programs that share files with DOS do.
struct Attributes {
    bool readOnly = false;  // the host gives no write permission
    bool hidden = false;    // the host name begins with a dot, or the kept attribute says so
    bool system = false;    // kept, or a stand-in program of the system drive
    bool directory = false;
    bool archive = false;  // kept; without a kept attribute every ordinary file
    bool operator==(const Attributes&) const = default;
};

struct DirectoryEntry {
    std::string name;      // short name in capitals: "README.TXT", "DOCS"; "." and ".."
    std::string longName;  // the host's own name
    Attributes attributes;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    bool link = false;     // the host name is a symbolic link (to what the attributes describe)
    bool special = false;  // a FIFO, device or socket: listed as an empty file, never opened
    // The host's permission bits (read, write and execute for owner, group and others), where
    // the drive keeps them and the listing looked at the entry's status.
    std::optional<std::uint16_t> permissions;
};

// "." or "..": a directory's entries for itself and its parent.
inline bool isDotName(std::string_view name) {
    return name == "." || name == "..";
}

// The entries of a listing, one at a time as they are found; false stops the listing.
using EntryVisit = std::function<bool(DirectoryEntry& entry)>;

// A change of attributes: each one set, cleared or left as it is.
struct AttributeChange {
    std::optional<bool> readOnly;
    std::optional<bool> hidden;
    std::optional<bool> system;
    std::optional<bool> archive;
};

// How much a listing finds out about each entry.
enum class AttributeDetail {
    // From the name and the type the host's directory gives it alone: no host call for an
    // entry but a link or one of unknown type; no size, time or read-only.
    Name,
    Host,  // from the host's file status and name: one host call per entry
    Kept,  // and the kept attributes: hidden, system and archive as set by ATTRIB
};

enum class Subdirectories {
    Matching,  // only those whose name matches
    Every,     // every one, whatever its name
    // Every one, those the pattern leaves out only so far as a walk needs to enter them: their
    // names, a link's mark, the directory attribute and hidden by name; no size or time.
    EveryToEnter,
};

struct ListOptions {
    // Only entries whose short name matches are looked at on the host ("*.DAT").
    std::string pattern = "*.*";
    AttributeDetail detail = AttributeDetail::Kept;
    // Whether the directories the pattern leaves out are listed too (a walk of a tree).
    Subdirectories subdirectories = Subdirectories::Matching;
};

}  // namespace quorvex::dos
