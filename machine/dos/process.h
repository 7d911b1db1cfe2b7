#pragma once
// What a running program is given: its standard output and input, the DOS with its
// environment, the keep-alive, exec, and the 80x25 screen it may draw on. The interpreter and
// every program run on this, never on the whole machine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/command_history.h"
#include "machine/dos/dos.h"
#include "machine/dos/environment.h"
#include "machine/pc/clock.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/mouse.h"
#include "machine/pc/teletype.h"
#include "machine/pc/video.h"
#include "machine/standard_streams.h"

namespace quorvex {

// Thrown out of the keep-alive and the key waits of a running program after Ctrl+C or
// Ctrl+Break. Everything between unwinds; the interpreter reports ^C and takes the next line.
struct Interrupted {};

// Thrown out of any wait when the front end reports Close or Hangup: the program ends,
// saving what it must on the way out.
struct FrontendClosed {
    enum class Way {
        Closed,  // the user closed the window, and may be asked before it goes
        HungUp,  // no one is there to ask
    };
    Way way = Way::Closed;
};

namespace dos {

class Process {
  public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    virtual ~Process() = default;

    virtual Dos& dos() = 0;
    virtual Environment& environment() = 0;

    // The screen: its cells, the teletype that writes on it, the keys and the mouse.
    virtual pc::VideoMemory& video() = 0;
    virtual pc::Teletype& teletype() = 0;
    virtual pc::KeyboardBuffer& keyboard() = 0;
    virtual pc::MouseDriver& mouse() = 0;
    virtual const pc::Clock& clock() const = 0;

    // Sleeps until input comes or the clock reaches `untilMs` (none: no limit); input already
    // waiting ends it at once.
    virtual void waitForInput(std::optional<std::int64_t> untilMs = std::nullopt) = 0;
    // The next key, waiting for it; Ctrl+C or Ctrl+Break throws Interrupted.
    virtual std::string waitKey() = 0;
    // Called often by a program that does not wait for input: shows what it drew now and
    // then, takes the input, throws FrontendClosed or Interrupted.
    virtual void keepAlive() = 0;
    // The console bell.
    virtual void bell() = 0;
    // The speaker as a program drives it: a tone of `hertz` for durationMs, queued after what
    // still plays, returning at once.
    virtual void sound(int hertz, int durationMs) = 0;
    // Runs the program file `program` (a DOS path) with its command tail to its end and gives
    // its exit code; a path that names no program that can be started fails with 5.
    virtual int exec(std::string_view program, std::string_view tail) = 0;

    // The most instructions a DOS program runs a millisecond (none: as fast as it can).
    std::optional<std::int64_t> instructionsPerMs() const { return instructionsPerMs_; }
    void setInstructionsPerMs(std::optional<std::int64_t> most) { instructionsPerMs_ = most; }

    // The lines typed at the interpreter's prompts since the machine started.
    CommandHistory& commandHistory() { return commandHistory_; }

    // Standard output: the redirection's sink, else the teletype.
    void writeOutput(std::string_view text);
    bool outputRedirected() const { return outputSink_ != nullptr; }
    // Standard input: the next key, or the next character of redirected input ("" at its
    // end). Keys wait as waitKey does.
    std::string readInput();
    bool inputRedirected() const { return inputSource_ != nullptr; }
    // Standard output and input of what runs while it lives; null keeps the one in force.
    class Redirection {
      public:
        Redirection(Process& process, OutputSink* output, InputSource* input);
        ~Redirection();
        Redirection(const Redirection&) = delete;
        Redirection& operator=(const Redirection&) = delete;

      private:
        Process& process_;
        OutputSink* savedOutput_;
        InputSource* savedInput_;
    };

    // Command lines run as one while it lives (a COPY for each name one button press tagged):
    // "All" answered to the question whether to replace a file stands for the lines after it.
    // Outside a series the answer holds for its own command alone.
    class Series {
      public:
        explicit Series(Process& process);
        ~Series();
        Series(const Series&) = delete;
        Series& operator=(const Series&) = delete;

      private:
        Process& process_;
        bool savedOpen_;
        bool savedReplaceAll_;
    };
    // Whether "All" was answered to a replace question earlier in the series.
    bool replacingAll() const { return replaceAll_; }
    void answeredReplaceAll() { replaceAll_ = seriesOpen_; }

  private:
    OutputSink* outputSink_ = nullptr;    // redirected standard output, if any
    InputSource* inputSource_ = nullptr;  // redirected standard input, if any
    CommandHistory commandHistory_;
    std::optional<std::int64_t> instructionsPerMs_;
    bool seriesOpen_ = false;  // a Series lives
    bool replaceAll_ = false;  // "All" answered in it
};

// A built-in program: a file of the system drive and the code it runs.
using ProgramMain = int (*)(Process& process, std::string_view commandTail);

struct Program {
    std::string fileName;  // as listed on Z:, e.g. "COMMAND.COM"
    ProgramMain main;
};

using ProgramTable = std::vector<Program>;

// The program of `table` whose file is `fileName` (any case), or null.
const Program* findProgram(const ProgramTable& table, std::string_view fileName);

}  // namespace dos
}  // namespace quorvex
