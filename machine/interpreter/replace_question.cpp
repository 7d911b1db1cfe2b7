#include "machine/interpreter/replace_question.h"

#include "machine/ascii.h"
#include "machine/dos/process.h"
#include "machine/interpreter/path_text.h"

namespace quorvex::interpreter {

bool mayReplace(dos::Process& process, Overwrite& overwrite, const std::string& to,
                const dos::DirectoryEntry& existing) {
    std::string shown = joinPath(directoryPart(to), existing.name);
    if (existing.attributes.directory || existing.attributes.readOnly) {
        process.teletype().write("Access denied - " + shown + "\r\n");
        process.keepAlive();
        return false;
    }
    if (overwrite == Overwrite::All || process.replacingAll()) return true;
    process.writeOutput("Overwrite " + shown + " (Yes/No/All)?");
    for (;;) {
        std::string key = process.waitKey();
        char answer = key.size() == 1 ? asciiUpper(key[0]) : 0;
        if (answer != 'Y' && answer != 'N' && answer != 'A') continue;
        process.writeOutput(std::string(" ") + answer + "\r\n");
        if (answer == 'A') {
            overwrite = Overwrite::All;
            process.answeredReplaceAll();
        }
        return answer != 'N';
    }
}

}  // namespace quorvex::interpreter
