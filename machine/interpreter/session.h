#pragma once
// The state of one running command interpreter, shared by its commands.
#include <string>
#include <string_view>

#include "machine/interpreter/line_input.h"
#include "machine/interpreter/output.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::interpreter {

enum class Echo { On, Off };

struct BatchFrame;

inline constexpr int NotRun = 1;

struct Session {
    explicit Session(dos::Process& processToRun) : process(processToRun), screen(processToRun) {}

    dos::Process& process;        // what the interpreter runs on
    ScreenOutput screen;          // the teletype
    Output* output = &screen;     // where the running command writes (a file when redirected)
    Echo echo = Echo::On;         // ECHO ON/OFF: whether the prompt and batch lines are shown
    bool exitRequested = false;   // EXIT ran: the interpreter ends after this line
    int failureDrive = -1;        // the drive a failure of this line concerns; -1 the current one
    BatchFrame* batch = nullptr;  // the batch file running now, if any
    int batchDepth = 0;           // batch files in progress, CALLs included
    bool inFor = false;           // a FOR runs its command: FOR cannot be nested
    // ERRORLEVEL: the exit code of the last program run, NotRun after a line that could not be
    // carried out (a program not found or not startable, a failure reported).
    int errorLevel = 0;
};

// Writes `text` and a line end where the running command's output goes.
void say(Session& session, std::string_view text);
// Writes text as it stands (no line end added).
void sayRaw(Session& session, std::string_view text);
// Messages about failures always go to the screen, even when output is redirected.
void complain(Session& session, std::string_view text);
// Text on the screen whatever standard output is (the ^C of a break, the pause's prompt).
void writeToScreen(Session& session, std::string_view text);
// "Press any key to continue . . .", a key (from standard input), a line end; on the screen.
void pauseForKey(Session& session);
// The prompt for the current drive and directory, from PROMPT ("$P$G" when it is not set).
std::string promptText(dos::Process& process);

}  // namespace quorvex::interpreter
