#include "machine/interpreter/matching_files.h"

#include "machine/dos/pattern.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::interpreter {

std::vector<std::string> matchingFiles(const dos::Dos& dos, std::string_view typed) {
    std::string typedDirectory = directoryPart(typed);
    std::string pattern(lastPart(typed));
    std::vector<std::string> names;
    dos::ListOptions options;
    options.pattern = pattern;
    dos.forEachEntry(dos.parse(typedDirectory).text(), options, [&](dos::DirectoryEntry& entry) {
        const dos::Attributes& attributes = entry.attributes;
        if (attributes.directory || attributes.hidden || attributes.system ||
            !dos::matchesPattern(pattern, entry.name))
            return true;
        names.push_back(typedDirectory.empty() ? entry.name : joinPath(typedDirectory, entry.name));
        return true;
    });
    return names;
}

std::vector<std::string> namedFiles(const dos::Dos& dos, std::string_view typed) {
    if (!dos::hasWildcards(typed)) return {std::string(typed)};
    return matchingFiles(dos, typed);
}

}  // namespace quorvex::interpreter
