/*
 * Splits a stored entry name at either kind of slash into directory names and a file name. Empty,
 * rooted and drive names are turned away before the split, and a ".." part ends it at once. A
 * refused result carries nothing but its reason, so `refusal` is to be looked at before the other
 * members.
 */
#include "machine/programs/archive/entry_path.h"

#include "machine/dos/new_name.h"

namespace quorvex::archive {

namespace {

// Characters a long name on the target cannot hold, and names made only of dots or blanks.
std::string validName(std::string_view part) {
    std::string name;
    for (char character : part) {
        bool refused = static_cast<unsigned char>(character) < 32 ||
                       std::string_view("\"*:<>?|").find(character) != std::string_view::npos;
        name += refused ? '_' : character;
    }
    if (!dos::isValidNewName(name)) name = "_" + name;
    return name;
}

}  // namespace

EntryPath entryPathOf(std::string_view storedName) {
    EntryPath path;
    if (storedName.empty()) {
        path.refusal = "has no name";
        return path;
    }
    if (storedName.front() == '/' || storedName.front() == '\\') {
        path.refusal = "has an absolute path";
        return path;
    }
    if (storedName.size() >= 2 && storedName[1] == ':') {
        path.refusal = "names a drive";
        return path;
    }
    // A trailing slash keeps the last part among the directories: "A/B/" gives A and B and no file
    // name, "A/B" gives A and the file B.
    bool directoryEntry = storedName.back() == '/' || storedName.back() == '\\';
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t index = 0; index <= storedName.size(); ++index) {
        // One step past the end reads as a slash, so the last part is closed like the others.
        char character = index < storedName.size() ? storedName[index] : '/';
        if (character != '/' && character != '\\') {
            part += character;
            continue;
        }
        if (part == "..") {
            path.refusal = "climbs out of the target directory";
            return path;
        }
        if (!part.empty() && part != ".") parts.push_back(validName(part));
        part.clear();
    }
    if (parts.empty()) {
        path.refusal = "has no name";
        return path;
    }
    if (!directoryEntry) {
        path.fileName = parts.back();
        parts.pop_back();
    }
    path.directories = std::move(parts);
    return path;
}

}  // namespace quorvex::archive
