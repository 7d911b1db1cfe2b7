#pragma once
// The machine Quorvex runs on: the PC (video, teletype, keyboard, mouse, speaker, clock),
// DOS with its environment, and the programs of its system drive, over one front end.
// This is the one narrow interface between the shell and everything beneath it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos/dos.h"
#include "machine/dos/environment.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/process.h"
#include "machine/frontend.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/mouse.h"
#include "machine/pc/speaker.h"
#include "machine/pc/teletype.h"
#include "machine/pc/video.h"

namespace quorvex {

// The machine is the process context of what it runs: exec gives a program the machine as
// its process, and the program sees no more of it than that.
class Machine final : public dos::Process {
  public:
    // The system drive Z: holds the files of `programs`, which exec runs. The environment
    // starts with COMSPEC=Z:\COMMAND.COM and PATH=Z:\; Z:\ is current. DOS makes every host
    // call through `host`.
    Machine(Frontend& frontend, const dos::DriveConfig& drives, const dos::ProgramTable& programs,
            dos::HostCalls& host = dos::realHostCalls());

    pc::VideoMemory& video() override { return video_; }
    pc::Teletype& teletype() override { return teletype_; }
    pc::KeyboardBuffer& keyboard() override { return keyboard_; }
    pc::MouseDriver& mouse() override { return mouse_; }
    const pc::Clock& clock() const override { return frontend_.clock(); }
    dos::Dos& dos() override { return *dos_; }
    dos::Environment& environment() override { return environment_; }
    Frontend& frontend() { return frontend_; }

    // Move the front end's input into the keyboard buffer and the mouse driver (keys that
    // drive a shown pointer go to the driver) without waiting; the screen is shown when it or
    // the shown pointer changed and it was last shown a while ago. Throws FrontendClosed.
    void pump();
    // Sleep on the front end until input comes or the clock reaches `untilMs` (none: no
    // limit), showing the screen first. Input already waiting (a key, a press no mouse query
    // has seen) ends it at once. This is where an idle shell sleeps. Throws FrontendClosed.
    void waitForInput(std::optional<std::int64_t> untilMs = std::nullopt) override;
    // Let time pass, input still gathered, until the monotonic clock reaches `milliseconds`.
    void sleepUntil(std::int64_t milliseconds);
    // The next key, waiting for it (the shell's key prompts, DIR /P, the interpreter's
    // prompt). A click made meanwhile was meant for no one and is dropped; a button still held
    // stays down. In a running program, Ctrl+C or Ctrl+Break throws Interrupted.
    std::string waitKey() override;
    // The key poll: the oldest waiting key or "". Never waits.
    std::string pollKey();
    // Mouse driver function 3 after gathering input. Never waits.
    pc::MouseStatus queryMouse();

    // The keep-alive of a running program that does not wait for input (a long copy, a
    // compression, a listing): call it often. About every 30 ms it shows what the program
    // drew (a progress line, say) and takes the front end's input; it throws FrontendClosed
    // when the user closed the front end, and Interrupted once Ctrl+C or Ctrl+Break was
    // pressed. Cheap between those moments.
    void keepAlive() override;

    // Speaker: returns at once; a tone still playing is waited out first.
    void playTone(int hertz, double ticks);
    // The console bell: waits out a playing tone, then the front end's beep.
    void bell() override;
    void sound(int hertz, int durationMs) override;

    // DOS exec: run the program file `program` (a DOS path) with its command tail to its end
    // and give its exit code (the interpreter's ERRORLEVEL): a stand-in program of the system
    // drive, a host executable of a host drive, which runs in an 80x25 terminal drawn on
    // the text screen, its arguments the words of the tail, or a DOS program (machine code
    // in a .COM or MZ .EXE file of any drive), which runs on the CPU on the screen in force. A path
    // that names no program the machine can start fails with 5. A program stopped by Ctrl+C or
    // Ctrl+Break passes Interrupted on to the program that started it; the shell, which is not one,
    // gets the exit code 0 back.
    int exec(std::string_view program, std::string_view tail) override;
    // Whether a program started by exec is running now.
    bool programRunning() const { return programDepth_ > 0; }

  private:
    class ProgramRun;
    int execHostProgram(std::string_view program, std::string_view tail);
    int execDosProgram(std::string_view program, std::string_view tail);
    // Takes what the front end has until none is left, the first waiting until `untilMs`.
    void gather(std::optional<std::int64_t> untilMs);
    bool takeWaitingInput();  // what the front end has now, without waiting; false: none
    void take(const InputEvent& event);
    void takeKey(const std::string& key);  // into the keyboard buffer, unless it is full
    void presentIfChanged(std::int64_t now);
    // Shows the screen when it changed and was last shown PaceMs ago or more.
    void presentIfDue(std::int64_t now);
    // Called as the video memory changes: a running program's output is shown paced by time.
    void paceOutput();
    // A program has ended; `shownBefore`: the screens shown when it began.
    void showWhatItLeft(std::uint64_t shownBefore);
    bool inputWaiting() const;

    Frontend& frontend_;
    const dos::ProgramTable& programs_;
    pc::VideoMemory video_;
    pc::Teletype teletype_;
    pc::KeyboardBuffer keyboard_;
    pc::MouseDriver mouse_;
    pc::Speaker speaker_;
    dos::Environment environment_;
    std::unique_ptr<dos::Dos> dos_;
    std::uint64_t presentedGeneration_ = ~std::uint64_t{0};
    pc::PointerView presentedPointer_;
    std::int64_t lastPresent_ = 0;
    std::uint64_t presents_ = 0;                             // screens shown so far
    std::int64_t lastKeepAlive_ = -(std::int64_t{1} << 40);  // long before the start
    int programDepth_ = 0;       // programs started by exec and not yet ended
    bool breakPending_ = false;  // Ctrl+C or Ctrl+Break seen while a program runs
    bool keyboardFull_ = false;  // keys were dropped since the buffer last took one
};

}  // namespace quorvex
