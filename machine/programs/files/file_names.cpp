/*
 * Turns what was typed into full paths. A plain name is only resolved; a pattern is split into a
 * directory and a last part, and the directory's entries are filtered by that part and given the
 * directory's full path.
 */
#include "machine/programs/files/file_names.h"

#include "machine/dos/pattern.h"

namespace quorvex::programs {

namespace {
// "C:\DOCS\" from "C:\DOCS" and "C:\" from "C:\".
std::string withSeparator(std::string directory) {
    if (directory.empty() || directory.back() != '\\') directory += '\\';
    return directory;
}
}  // namespace

std::vector<std::string> filesNamed(const dos::Dos& dos, std::string_view typed) {
    std::size_t split = typed.find_last_of("\\/:");
    std::string_view name = split == std::string_view::npos ? typed : typed.substr(split + 1);
    if (!dos::hasWildcards(name)) return {dos.parse(typed).text()};

    std::string directory(split == std::string_view::npos ? "" : typed.substr(0, split + 1));
    // "C:\DOCS\" names the directory as "C:\DOCS"; a root or a bare drive stays as it is.
    if (directory.size() > 1 && (directory.back() == '\\' || directory.back() == '/') &&
        directory[directory.size() - 2] != ':')
        directory.pop_back();
    // A pattern alone, such as *.TXT, has no directory part and is looked for in the current
    // directory, which then also supplies the prefix.
    if (directory.empty()) directory = ".";
    std::string prefix = withSeparator(dos.parse(directory).text());

    std::vector<std::string> files;
    for (const dos::DirectoryEntry& entry : dos.listDirectory(directory)) {
        const dos::Attributes& attributes = entry.attributes;
        if (attributes.directory || attributes.hidden || attributes.system) continue;
        if (dos::matchesPattern(name, entry.name)) files.push_back(prefix + entry.name);
    }
    return files;
}

}  // namespace quorvex::programs
