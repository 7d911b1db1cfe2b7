#include "machine/interpreter/replace_question.h"

#include "machine/ascii.h"
#include "machine/dos/process.h"
#include "machine/interpreter/path_text.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

bool mayReplace(Session& session, Overwrite& overwrite, const std::string& to,
                const dos::DirectoryEntry& existing) {
    std::string shown = joinPath(directoryPart(to), existing.name);
    if (existing.attributes.directory || existing.attributes.readOnly) {
        complain(session, "Access denied - " + shown);
        return false;
    }
    if (overwrite == Overwrite::All || session.process.replacingAll()) return true;
    session.screen.write("Overwrite " + shown + " (Yes/No/All)?");
    for (;;) {
        std::string key = session.process.waitKey();
        char answer = key.size() == 1 ? asciiUpper(key[0]) : 0;
        if (answer != 'Y' && answer != 'N' && answer != 'A') continue;
        session.screen.write(std::string(" ") + answer + "\r\n");
        if (answer == 'A') {
            overwrite = Overwrite::All;
            session.process.answeredReplaceAll();
        }
        return answer != 'N';
    }
}

}  // namespace quorvex::interpreter
