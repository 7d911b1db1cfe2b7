#pragma once
// Typed DOS paths as text, before anything is looked up.
#include <string>
#include <string_view>

namespace quorvex::interpreter {

// "C:\" + "DOCS" -> "C:\DOCS"; "C:\DOCS" + "A" -> "C:\DOCS\A".
std::string joinPath(std::string_view directory, std::string_view name);
// A name inside a directory named from its root, so that an empty directory is the root and
// a drive alone its root: "C:\A" + "B" -> "C:\A\B", "C:" + "B" -> "C:\B", "" + "B" -> "\B".
std::string pathInDirectory(std::string_view directory, std::string_view name);
// The directory part: "C:\DOCS\A.TXT" -> "C:\DOCS", "\A" -> "\", "C:A" -> "C:", "A" -> "".
std::string directoryPart(std::string_view path);
// The last part: "C:\DOCS\A.TXT" -> "A.TXT", "C:A" -> "A".
std::string_view lastPart(std::string_view path);
// The drive a typed path names ("A:\X" is A:), else `currentDrive`.
int driveNamedIn(std::string_view path, int currentDrive);
// "." and ".." are shown for the patterns that take every name without an extension
// ("*.*", "*", "*.").
bool dotEntryMatches(std::string_view pattern);

}  // namespace quorvex::interpreter
