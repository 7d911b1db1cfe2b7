#include "machine/interpreter/path_text.h"

namespace quorvex::interpreter {

namespace {
bool onlyWildcards(std::string_view text) {
    return text.find_first_not_of("*?") == std::string_view::npos;
}
}  // namespace

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // "C:" + "A" gives "C:A", still relative to that drive's current directory; an added backslash
    // would make it the root.
    if (!path.empty() && path.back() != '\\' && path.back() != ':') path.push_back('\\');
    path += name;
    return path;
}

std::string pathInDirectory(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + std::string(name);
}

std::string directoryPart(std::string_view path) {
    std::size_t slash = path.find_last_of('\\');
    if (slash == std::string_view::npos)
        return path.size() >= 2 && path[1] == ':' ? std::string(path.substr(0, 2)) : "";
    // "\X" and "C:\X" keep the backslash: it names the root, not the current directory.
    if (slash == 0 || (slash == 2 && path[1] == ':')) return std::string(path.substr(0, slash + 1));
    return std::string(path.substr(0, slash));
}

std::string_view lastPart(std::string_view path) {
    std::size_t slash = path.find_last_of("\\:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int driveNamedIn(std::string_view path, int currentDrive) {
    if (path.size() < 2 || path[1] != ':') return currentDrive;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    // A colon after something other than a letter, as in "1:X", names no drive.
    return currentDrive;
}

bool dotEntryMatches(std::string_view pattern) {
    std::size_t dot = pattern.rfind('.');
    if (dot == std::string_view::npos) return onlyWildcards(pattern);
    // An empty half counts as wildcards, so "*." passes; "*.TXT" fails on its extension.
    return onlyWildcards(pattern.substr(0, dot)) && onlyWildcards(pattern.substr(dot + 1));
}

}  // namespace quorvex::interpreter
