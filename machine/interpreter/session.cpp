#include "machine/interpreter/session.h"

#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/prompt.h"
#include "machine/machine.h"

namespace quorvex::interpreter {

void say(Session& session, std::string_view text) {
    session.output->line(text);
}

void sayRaw(Session& session, std::string_view text) {
    session.output->write(text);
}

void complain(Session& session, std::string_view text) {
    writeToScreen(session, text);
    writeToScreen(session, "\r\n");
}

void writeToScreen(Session& session, std::string_view text) {
    session.machine.teletype().write(text);
    session.machine.keepAlive();
}

void pauseForKey(Session& session) {
    writeToScreen(session, "Press any key to continue . . .");
    session.machine.readInput();
    writeToScreen(session, "\r\n");
}

std::string promptText(Machine& machine) {
    dos::Dos& dos = machine.dos();
    std::string path = currentPath(dos, dos.currentDrive());
    return expandPrompt(machine.environment().get("PROMPT").value_or("$P$G"), path);
}

}  // namespace quorvex::interpreter
