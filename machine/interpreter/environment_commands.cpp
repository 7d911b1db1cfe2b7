// PATH, SET, PROMPT, ECHO, CLS, VER, VOL, EXIT, REM and PAUSE.
#include "machine/dos/process.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/listing_format.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
// What follows a command word: one separator (a blank, "=", ".", ...) is not part of it.
std::string_view afterSeparator(std::string_view arguments) {
    // Only one character goes, so "ECHO." leaves an empty text and a second blank in a row is kept
    // as part of it.
    if (!arguments.empty() &&
        std::string_view(" \t=.,;:/[+").find(arguments.front()) != std::string_view::npos)
        arguments.remove_prefix(1);
    return arguments;
}
}  // namespace

void runPath(Session& session, std::string_view arguments) {
    dos::Environment& environment = session.process.environment();
    std::string value = trimmed(afterSeparator(trimmed(arguments)));
    // Looks at the arguments and not at the value, because "PATH ;" also ends up with an empty
    // value, yet it must clear the path instead of showing it.
    if (trimmed(arguments).empty()) {
        auto path = environment.get("PATH");
        say(session, path ? "PATH=" + *path : std::string("No Path"));
        return;
    }
    environment.set("PATH", value == ";" ? std::string() : upperCase(value));
}

void runSet(Session& session, std::string_view arguments) {
    dos::Environment& environment = session.process.environment();
    std::string text = trimmed(arguments);
    if (text.empty()) {
        for (const auto& [name, value] : environment.entries()) say(session, name + "=" + value);
        return;
    }
    // A name is required before the sign; "SET =X" and "SET X" are both refused.
    std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        complain(session, "Syntax error");
        return;
    }
    // Only the name is trimmed next to the sign: "SET a = b" stores " b" under "A". Later equals
    // signs belong to the value.
    environment.set(upperCase(trimmed(std::string_view(text).substr(0, equals))),
                    std::string_view(text).substr(equals + 1));
}

void runPrompt(Session& session, std::string_view arguments) {
    session.process.environment().set("PROMPT", trimmed(afterSeparator(arguments)));
}

// ON and OFF switch the echo only after a blank. "ECHO.ON" prints "ON", since its word is ".ON",
// and "ECHO." prints an empty line instead of the echo state.
void runEcho(Session& session, std::string_view arguments) {
    std::string word = upperCase(trimmed(arguments));
    if (word.empty()) {
        say(session, session.echo == Echo::On ? "ECHO is on" : "ECHO is off");
    } else if (word == "ON" && !arguments.empty() && arguments.front() == ' ') {
        session.echo = Echo::On;
    } else if (word == "OFF" && !arguments.empty() && arguments.front() == ' ') {
        session.echo = Echo::Off;
    } else {
        say(session, afterSeparator(arguments));
    }
}

void runClearScreen(Session& session, std::string_view) {
    pc::VideoMemory& video = session.process.video();
    video.clear();
    // Clearing and placing the cursor are separate steps on the video memory.
    video.setCursor(1, 1);
}

void runVersion(Session& session, std::string_view) {
    say(session, "");
    say(session, "Quorvex DOS Version 1.00");
    say(session, "");
}

void runVolume(Session& session, std::string_view arguments) {
    dos::Dos& dos = session.process.dos();
    std::string target = trimmed(arguments);
    int drive = driveNamedIn(target, dos.currentDrive());
    // The length test refuses anything longer than a drive, such as "C:\DOCS", even if the drive
    // exists.
    if (!dos.driveExists(drive) || (!target.empty() && target.size() != 2)) {
        complain(session, "Invalid drive specification");
        return;
    }
    // Set before the disk is read, so that a failure in reading the label or serial names this
    // drive.
    session.failureDrive = drive;
    std::string label = dos.volumeLabel(drive);
    sayRaw(session,
           "\r\n" + volumeLines(static_cast<char>('A' + drive), label, dos.volumeSerial(drive)));
}

void runExit(Session& session, std::string_view) {
    // Only raises a flag; the line being run still finishes normally.
    session.exitRequested = true;
}

void runRemark(Session&, std::string_view) {}

void runPause(Session& session, std::string_view) {
    pauseForKey(session);
}

}  // namespace quorvex::interpreter
