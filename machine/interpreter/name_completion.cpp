#include "machine/interpreter/name_completion.h"

#include "machine/ascii.h"
#include "machine/dos/dos.h"
#include "machine/failure.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::interpreter {

namespace {
bool beginsWith(std::string_view name, std::string_view start) {
    return name.size() >= start.size() && equalsIgnoringCase(name.substr(0, start.size()), start);
}
}  // namespace

std::vector<std::string> completions(const dos::Dos& dos, std::string_view word) {
    std::string typed(word);
    std::erase(typed, '"');
    std::string directory = directoryPart(typed);
    std::string start(lastPart(typed));
    std::vector<std::string> words;
    try {
        dos::ListOptions options;
        options.detail = dos::AttributeDetail::Name;
        dos.forEachEntry(dos.parse(directory).text(), options, [&](dos::DirectoryEntry& entry) {
            if (dos::isDotName(entry.name)) return true;
            const std::string& name =
                beginsWith(entry.longName, start) ? entry.longName : entry.name;
            if (!beginsWith(name, start)) return true;
            std::string path = directory.empty() ? name
                               : directory.back() == '\\' || directory.back() == ':'
                                   ? directory + name
                                   : directory + "\\" + name;
            words.push_back(path.find(' ') == std::string::npos ? path : "\"" + path + "\"");
            return true;
        });
    } catch (const Failure&) {
        return {};
    }
    return words;
}

}  // namespace quorvex::interpreter
