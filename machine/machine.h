#pragma once
// The machine Quorvex runs on: the PC (video, teletype, keyboard, mouse, speaker, clock),
// DOS with its environment, and the stand-in programs, over one front end.
// This is the one narrow interface between the shell and everything beneath it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "machine/dos/dos.h"
#include "machine/dos/environment.h"
#include "machine/frontend.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/mouse.h"
#include "machine/pc/speaker.h"
#include "machine/pc/teletype.h"
#include "machine/pc/video.h"

namespace quorvex {

class Machine {
  public:
    // The environment starts with COMSPEC=Z:\COMMAND.COM and PATH=Z:\; Z:\ is current.
    Machine(Frontend& frontend, const dos::DriveConfig& drives);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    pc::VideoMemory& video() { return video_; }
    pc::Teletype& teletype() { return teletype_; }
    pc::KeyboardBuffer& keyboard() { return keyboard_; }
    pc::MouseDriver& mouse() { return mouse_; }
    const pc::Clock& clock() const { return frontend_.clock(); }
    dos::Dos& dos() { return *dos_; }
    dos::Environment& environment() { return environment_; }
    Frontend& frontend() { return frontend_; }

    // Show the screen if it or the shown pointer changed, and move the front end's input into
    // the keyboard buffer and the mouse driver (keys that drive a shown pointer go to the
    // driver). When no input is pending, wait up to waitMs for some; this is the one place the
    // machine waits, so an idle shell sleeps here. Throws FrontendClosed.
    void pump(int waitMs);
    // Let time pass (waiting on the front end, input still gathered) until the monotonic clock
    // has reached `milliseconds`.
    void sleepUntil(std::int64_t milliseconds);
    // The next key, waiting for it; used by outside programs (DIR /P, the prompt).
    std::string waitKey();
    // The key poll: the oldest waiting key or "" (with none waiting it first waits a few
    // milliseconds on the front end, so a polling loop sleeps).
    std::string pollKey();
    // Mouse driver function 3 after gathering input; with none pending it first waits a few
    // milliseconds on the front end.
    pc::MouseStatus queryMouse();

    // Speaker: returns at once; a tone still playing is waited out first.
    void playTone(int hertz, double ticks);
    // The console bell: waits out a playing tone, then the front end's beep.
    void bell();

    // DOS exec: start the program file `program` (a DOS path) with its command tail. A path
    // that names no program the machine can start fails with 5.
    void exec(std::string_view program, std::string_view tail);

  private:
    Frontend& frontend_;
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
};

}  // namespace quorvex
