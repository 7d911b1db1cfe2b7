#include "machine/interpreter/interpreter.h"

#include "machine/dos/process.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/execute.h"
#include "machine/interpreter/line_input.h"
#include "machine/interpreter/session.h"

namespace quorvex {

namespace {
using interpreter::Session;

void workAtPrompt(Session& session) {
    pc::VideoMemory& video = session.process.video();
    while (!session.exitRequested) {
        if (session.echo == interpreter::Echo::On) {
            // A blank line between one command's output and the next prompt, as at a DOS
            // prompt, except on a screen just cleared.
            if (video.cursorRow() != 1 || video.cursorColumn() != 1) {
                if (video.cursorColumn() != 1) session.screen.write("\r\n");
                session.screen.write("\r\n");
            }
            session.screen.write(interpreter::promptText(session.process));
        }
        std::string line;
        try {
            line = interpreter::readCommandLine(session.process, session.process.commandHistory());
        } catch (const Interrupted&) {
            interpreter::writeToScreen(session, "^C\r\n");  // the line typed so far is dropped
            continue;
        }
        interpreter::executeLine(session, line);
    }
}

// "/C", "/c" or "/K" at the start of the tail, and the line after it.
bool takeSwitch(std::string_view& tail, char letter) {
    if (tail.size() < 2 || tail[0] != '/') return false;
    if (tail[1] != letter && tail[1] != letter - 'A' + 'a') return false;
    tail.remove_prefix(2);
    return true;
}
}  // namespace

int commandInterpreterMain(dos::Process& process, std::string_view commandTail) {
    Session session(process);
    process.teletype().setColour(7);
    std::string_view tail = commandTail;
    while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
    if (takeSwitch(tail, 'C')) {
        interpreter::executeLine(session, tail);
        return session.errorLevel;
    }
    if (takeSwitch(tail, 'K')) interpreter::executeLine(session, tail);
    workAtPrompt(session);
    return 0;
}

}  // namespace quorvex
