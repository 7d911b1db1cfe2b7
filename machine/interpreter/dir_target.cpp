/*
 * Splits a DIR argument into drive, directory and name pattern. An existing directory is listed
 * whole; otherwise the last part of the argument becomes the pattern and the rest is the
 * directory.
 */
#include "machine/interpreter/dir_target.h"

#include "machine/dos/pattern.h"

namespace quorvex::interpreter {

// Drive 2 gives 'A' + 2, so "C:" leads the path.
std::string currentPath(const dos::Dos& dos, int drive) {
    std::string path(1, static_cast<char>('A' + drive));
    path += ':';
    path += dos.currentDirectory(drive);
    return path;
}

DirTarget resolveDirTarget(const dos::Dos& dos, std::string_view target) {
    DirTarget result;
    if (target.empty()) {
        result.drive = dos.currentDrive();
        result.directory = currentPath(dos, result.drive);
        result.pattern = "*.*";
        return result;
    }
    if (!dos::hasWildcards(target)) {
        if (auto entry = dos.stat(target); entry && entry->attributes.directory) {
            dos::ParsedPath path = dos.parse(target);
            result.drive = path.drive;
            result.directory = path.text();
            result.pattern = "*.*";
            return result;
        } else if (entry) {
            // No return here: the drive, directory and pattern are still worked out below.
            result.exactName = entry->name;
        }
    }
    std::string directory = directoryPart(target);
    std::string name(lastPart(target));
    if (directory.empty()) {
        result.drive = dos.currentDrive();
        result.directory = currentPath(dos, result.drive);
    } else {
        dos::ParsedPath path = dos.parse(directory);
        result.drive = path.drive;
        result.directory = path.text();
    }
    result.pattern = name.empty() ? "*.*" : name;
    // "A*" becomes "A*.*", while "*." already has its dot and stays, matching the rule for names
    // typed without an extension.
    if (result.pattern.find('.') == std::string::npos && result.pattern != "*")
        result.pattern += ".*";
    return result;
}

}  // namespace quorvex::interpreter
