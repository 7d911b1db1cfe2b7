#pragma once
// Where a DIR argument points: the directory to list and which of its names to show.
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos/dos.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::interpreter {

struct DirTarget {
    std::string directory;                 // full DOS path of the directory, "C:\DOCS"
    int drive = 0;                         // its drive, 0 = A:
    std::string pattern;                   // the names shown, "*.*" when none was given
    std::optional<std::string> exactName;  // a file named without wildcards, as a short name
};

// "C:\DOS", "*.TXT", "DOCS\*.", "A:", "..", a long host name: a directory argument lists that
// directory; a name without an extension matches every extension ("README" is "README.*").
DirTarget resolveDirTarget(const dos::Dos& dos, std::string_view target);

// The full path of a drive's current directory, "C:\DOCS".
std::string currentPath(const dos::Dos& dos, int drive);

}  // namespace quorvex::interpreter
