/*
 * Routes the interpreter's text. Ordinary output follows session.output, which redirection may
 * point at a file, while complaints and the pause go directly to the teletype.
 */
#include "machine/interpreter/session.h"

#include "machine/dos/process.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/prompt.h"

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
    session.process.teletype().write(text);
    // Needed because the teletype is written directly, bypassing ScreenOutput; this may throw when
    // a break is pending.
    session.process.keepAlive();
}

void pauseForKey(Session& session) {
    writeToScreen(session, "Press any key to continue . . .");
    // Which key came doesn't matter, so the result is dropped.
    session.process.readInput();
    writeToScreen(session, "\r\n");
}

std::string promptText(dos::Process& process) {
    dos::Dos& dos = process.dos();
    std::string path = currentPath(dos, dos.currentDrive());
    return expandPrompt(process.environment().get("PROMPT").value_or("$P$G"), path);
}

}  // namespace quorvex::interpreter
