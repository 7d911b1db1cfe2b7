#pragma once
// A DOS path parsed against the current drive and directory.
#include <string>
#include <vector>

namespace quorvex::dos {

struct ParsedPath {
    int drive = 0;                        // 0 = A:
    std::vector<std::string> components;  // from the root, "." and ".." applied
    std::string text() const;             // "C:\DOCS\A.TXT"
};

}  // namespace quorvex::dos
