#pragma once
// Where an archive entry may be unpacked: its stored name as directory names and a file name,
// each made valid for the target, or refused when it would leave the target directory.
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::archive {

struct EntryPath {
    std::vector<std::string> directories;  // below the target, outermost first
    std::string fileName;                  // empty for a directory entry
    std::string refusal;                   // why the entry is not unpacked; empty when it may be
};

// Absolute names, drive letters and ".." parts are refused; "." and empty parts dropped;
// characters the target cannot hold in a name become "_".
EntryPath entryPathOf(std::string_view storedName);

}  // namespace quorvex::archive
