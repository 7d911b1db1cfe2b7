#include "machine/programs/archive/file_gather.h"

#include <algorithm>
#include <set>

#include "machine/dos/pattern.h"
#include "machine/failure.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::archive {

namespace {

struct Walker {
    Disk& disk;
    const GatherOptions& options;
    const Excluded& exclude;
    Gathered& result;
    std::set<std::string> storedNames;
    std::vector<dos::HostIdentity> openDirectories;  // the directories being walked, to stop loops

    bool wanted(const dos::DirectoryEntry& entry) const {
        if (options.hidden == HiddenFiles::Include) return true;
        return !entry.attributes.hidden && !entry.attributes.system;
    }

    // Without paths, equally named files from different directories get the same stored name;
    // `addFile` then keeps the first and reports the others.
    std::string storedName(const std::string& prefix, const dos::DirectoryEntry& entry) const {
        if (options.storePaths == StorePaths::No) return entry.longName;
        return prefix + entry.longName;
    }

    void addFile(const std::string& directory, const std::filesystem::path& hostDirectory,
                 const std::string& name, const dos::DirectoryEntry& entry) {
        std::string path = interpreter::pathInDirectory(directory, entry.name);
        // Only a file of the excluded one's size can be it.
        if (entry.size == exclude.size) {
            std::optional<dos::HostIdentity> identity = disk.identity(path);
            if (identity && identity == exclude.identity) return;
        }
        // A FIFO, socket or device lists as an empty file: it is left out, never read, and
        // the open refuses it without opening it.
        if (entry.size == 0 && !opens(path)) {
            result.skipped.push_back(name + " is not a file that can be read, left out");
            return;
        }
        // One that not everybody may read is tried first: it is left out with a warning
        // rather than failing the whole archive.
        if (entry.size != 0 && !readableByAll(entry) && !opens(path)) {
            leftUnreadable(name);
            return;
        }
        if (!storedNames.insert(name).second) {
            result.skipped.push_back(name + " is already in the list, left out");
            return;
        }
        result.files.push_back({path, hostDirectory, entry.longName, name, entry.size,
                                entry.modified, entry.attributes.readOnly, entry.permissions});
    }

    static bool readableByAll(const dos::DirectoryEntry& entry) {
        return !entry.permissions || (*entry.permissions & 0444) == 0444;
    }

    void leftUnreadable(const std::string& name) {
        result.skipped.push_back("Warning! " + name + " cannot be read, left out");
        ++result.unreadable;
    }

    // Opens the file and closes it again just to learn whether that works. A Failure means no;
    // other exceptions pass through to the caller.
    bool opens(const std::string& path) {
        try {
            disk.openRead(path).close();
            return true;
        } catch (const Failure&) {
            return false;
        }
    }

    // The files of `directory` that match `pattern`, and with recursion its subdirectories'.
    bool walk(const std::string& directory, const std::string& prefix, const std::string& pattern) {
        std::vector<dos::DirectoryEntry> entries = disk.list(directory);
        std::optional<dos::HostIdentity> identity = disk.identity(directory);
        if (identity) {
            if (std::find(openDirectories.begin(), openDirectories.end(), *identity) !=
                openDirectories.end())
                return false;
            openDirectories.push_back(*identity);
        }
        bool found = false;
        std::filesystem::path hostDirectory = disk.hostDirectory(directory);
        for (const dos::DirectoryEntry& entry : entries) {
            if (entry.attributes.directory || !wanted(entry)) continue;
            if (!dos::matchesPattern(pattern, entry.name) && !equalNames(pattern, entry.longName))
                continue;
            addFile(directory, hostDirectory, storedName(prefix, entry), entry);
            found = true;
        }
        if (options.recurse == Recurse::Yes) {
            for (const dos::DirectoryEntry& entry : entries) {
                // A link to a directory may lead anywhere on the host: it is not followed.
                if (!entry.attributes.directory || entry.link || !wanted(entry)) continue;
                std::string below = prefix + entry.longName + "/";
                try {
                    found |=
                        walk(interpreter::pathInDirectory(directory, entry.name), below, pattern);
                } catch (const Failure& failure) {
                    // A directory below that cannot be read is left out, as its files are.
                    if (failure.code() != FailureCode::PathFileAccessError) throw;
                    leftUnreadable(below);
                }
            }
        }
        if (identity) openDirectories.pop_back();
        return found;
    }

    static bool equalNames(std::string_view left, std::string_view right) {
        return left.size() == right.size() &&
               std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
                   // std::toupper is undefined for negative values, which a plain char above 127
                   // may be.
                   return std::toupper(static_cast<unsigned char>(a)) ==
                          std::toupper(static_cast<unsigned char>(b));
               });
    }
};

// The name a typed directory has of its own (its long name), or as typed when it cannot be
// looked at.
std::string ownName(Disk& disk, const std::string& typed, const std::string& part) {
    try {
        std::optional<dos::DirectoryEntry> entry = disk.stat(disk.fullPath(typed));
        if (entry && entry->attributes.directory && !entry->longName.empty())
            return entry->longName;
    } catch (const Failure&) {
    }
    return part;
}

// The stored form of the directories typed before a name, each under its own name as the files
// are: "sub\deep\" gives "SUB/Deep/" for C:\SUB\Deep; drive, root, "." and ".." are left out,
// so nothing stored climbs out of where it is unpacked.
std::string typedPrefix(Disk& disk, std::string_view typedDirectory) {
    std::string prefix;
    std::string part;
    std::size_t colon = typedDirectory.find(':');
    std::size_t start = colon == std::string_view::npos ? 0 : colon + 1;
    std::string walked(typedDirectory.substr(0, start));
    for (std::size_t index = start; index <= typedDirectory.size(); ++index) {
        char character = index < typedDirectory.size() ? typedDirectory[index] : '\\';
        if (character == '\\' || character == '/') {
            walked += part;
            if (!part.empty() && part != "." && part != "..")
                prefix += ownName(disk, walked, part) + "/";
            walked += '\\';
            part.clear();
        } else {
            part += character;
        }
    }
    return prefix;
}

}  // namespace

Gathered gatherFiles(Disk& disk, const std::vector<std::string>& names,
                     const GatherOptions& options, const Excluded& exclude) {
    Gathered result;
    Walker walker{disk, options, exclude, result, {}, {}};
    for (const std::string& name : names) {
        std::size_t cut = name.find_last_of("\\:");
        std::string typedDirectory = cut == std::string::npos ? "" : name.substr(0, cut + 1);
        std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
        std::string directory = disk.fullPath(typedDirectory.empty() ? "." : typedDirectory);
        std::string prefix =
            options.storePaths == StorePaths::Yes ? typedPrefix(disk, typedDirectory) : "";
        bool found = false;
        try {
            if (last.empty()) last = "*.*";
            std::optional<dos::DirectoryEntry> entry;
            if (!dos::hasWildcards(last))
                entry = disk.stat(interpreter::pathInDirectory(directory, last));
            if (entry && entry->attributes.directory) {
                if (options.recurse == Recurse::Yes) {
                    found = walker.walk(interpreter::pathInDirectory(directory, last),
                                        prefix + entry->longName + "/", "*.*");
                } else {
                    result.skipped.push_back(name + " is a directory (-r packs directories)");
                    continue;
                }
            } else {
                found = walker.walk(directory, prefix, last);
            }
        } catch (const Failure&) {
            found = false;
        }
        if (!found) result.unmatched.push_back(name);
    }
    return result;
}

}  // namespace quorvex::archive
