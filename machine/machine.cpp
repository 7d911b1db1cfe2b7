#include "machine/machine.h"

#include <algorithm>
#include <system_error>

#include "machine/dos/runner/dos_runner.h"
#include "machine/failure.h"
#include "machine/host/host_program.h"
#include "machine/pc/screen_snapshot.h"

namespace quorvex {

namespace {
// While a program writes, the front end is shown at most this often; the keep-alive takes the
// front end's input this often too.
constexpr std::int64_t PaceMs = 30;
constexpr char ControlC = 3;

std::vector<std::string> systemFileNames(const dos::ProgramTable& programs) {
    std::vector<std::string> names;
    for (const dos::Program& program : programs) names.push_back(program.fileName);
    return names;
}
}  // namespace

// Counts a program started by exec for as long as it runs.
class Machine::ProgramRun {
  public:
    explicit ProgramRun(Machine& machine) : machine_(machine) { ++machine_.programDepth_; }
    ~ProgramRun() {
        // A break no program looked at ends with the last of them.
        if (--machine_.programDepth_ == 0) machine_.breakPending_ = false;
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

  private:
    Machine& machine_;
};

Machine::Machine(Frontend& frontend, const dos::DriveConfig& drives,
                 const dos::ProgramTable& programs, dos::HostCalls& host)
    : frontend_(frontend),
      programs_(programs),
      teletype_(video_),
      mouse_(video_, frontend.clock()),
      dos_(std::make_unique<dos::Dos>(drives, systemFileNames(programs), host)) {
    environment_.set("COMSPEC", "Z:\\COMMAND.COM");
    environment_.set("PATH", "Z:\\");
    teletype_.onBell([this] { bell(); });
    video_.onModeSet([this] { mouse_.centre(); });
    video_.onChanges([this] { paceOutput(); });
}

void Machine::presentIfChanged(std::int64_t now) {
    pc::PointerView pointer = mouse_.view();
    // A hidden pointer's moves show nothing.
    bool pointerChanged =
        (pointer.shown || presentedPointer_.shown) && pointer != presentedPointer_;
    if (video_.generation() == presentedGeneration_ && !pointerChanged) return;
    frontend_.present(video_, pointer);
    ++presents_;
    mouse_.screenShown(video_.screen());
    presentedGeneration_ = video_.generation();
    presentedPointer_ = pointer;
    lastPresent_ = now;
}

void Machine::presentIfDue(std::int64_t now) {
    if (now - lastPresent_ >= PaceMs) presentIfChanged(now);
}

void Machine::paceOutput() {
    if (programDepth_ > 0) presentIfDue(frontend_.clock().milliseconds());
}

void Machine::take(const InputEvent& event) {
    if (event.cell) mouse_.moveToCell(event.cell->first, event.cell->second);
    if (event.pixel) mouse_.moveToPixel(event.pixel->first, event.pixel->second);
    switch (event.kind) {
        case InputEvent::Kind::Key:
            if (event.key == std::string(1, ControlC)) break;
            if (!mouse_.takeKey(event.key)) takeKey(event.key);
            return;
        case InputEvent::Kind::Press:
            mouse_.press(event.button);
            return;
        case InputEvent::Kind::Release:
            mouse_.release(event.button);
            return;
        case InputEvent::Kind::Move:
            if (event.buttonsDown) mouse_.reportButtonsDown(*event.buttonsDown);
            return;
        case InputEvent::Kind::Break:
            break;
        case InputEvent::Kind::Close:
            throw FrontendClosed{};
        case InputEvent::Kind::Hangup:
            throw FrontendClosed{FrontendClosed::Way::HungUp};
    }
    // Ctrl+C or Ctrl+Break stops the running program; with none running it stops the shell
    // itself, which ends Quorvex as a close does.
    if (programDepth_ == 0) throw FrontendClosed{};
    breakPending_ = true;
}

void Machine::takeKey(const std::string& key) {
    if (keyboard_.push(key)) {
        keyboardFull_ = false;
    } else if (!keyboardFull_) {
        // A full buffer beeps once for the keys it drops, not once for each.
        keyboardFull_ = true;
        frontend_.bell();
    }
}

void Machine::gather(std::optional<std::int64_t> untilMs) {
    // What came while the shell worked was made on the screen shown before, not on the one
    // about to be shown; having come, it ends the wait.
    bool tookInput = takeWaitingInput();
    std::int64_t now = frontend_.clock().milliseconds();
    bool mayWait = !tookInput && (!untilMs || *untilMs > now);
    if (mayWait) {
        presentIfChanged(now);
    } else {
        presentIfDue(now);
    }
    if (!mayWait) return;
    for (auto event = frontend_.waitEvent(untilMs); event;
         event = frontend_.waitEvent(frontend_.clock().milliseconds())) {
        take(*event);
    }
}

bool Machine::takeWaitingInput() {
    bool took = false;
    for (auto event = frontend_.waitEvent(frontend_.clock().milliseconds()); event;
         event = frontend_.waitEvent(frontend_.clock().milliseconds())) {
        take(*event);
        took = true;
    }
    return took;
}

void Machine::pump() {
    gather(frontend_.clock().milliseconds());
}

bool Machine::inputWaiting() const {
    return !keyboard_.empty() || mouse_.pressWaiting();
}

void Machine::waitForInput(std::optional<std::int64_t> untilMs) {
    if (inputWaiting()) return;
    gather(untilMs);
}

void Machine::sleepUntil(std::int64_t milliseconds) {
    while (clock().milliseconds() < milliseconds) gather(milliseconds);
}

std::string Machine::waitKey() {
    for (;;) {
        if (breakPending_) {
            breakPending_ = false;
            throw Interrupted{};
        }
        if (auto key = keyboard_.pop()) {
            mouse_.forgetReleasedPresses();
            return *key;
        }
        gather(std::nullopt);
    }
}

std::string Machine::pollKey() {
    pump();
    return keyboard_.pop().value_or("");
}

pc::MouseStatus Machine::queryMouse() {
    pump();
    return mouse_.query();
}

void Machine::keepAlive() {
    std::int64_t now = frontend_.clock().milliseconds();
    if (now - lastKeepAlive_ >= PaceMs) {
        lastKeepAlive_ = now;
        gather(now);
    }
    if (breakPending_) {
        breakPending_ = false;
        throw Interrupted{};
    }
}

void Machine::playTone(int hertz, double ticks) {
    sleepUntil(speaker_.busyUntil());
    std::int64_t duration = pc::ticksToMilliseconds(ticks);
    speaker_.start(clock().milliseconds(), duration);
    frontend_.tone(hertz, static_cast<int>(duration));
}

void Machine::sound(int hertz, int durationMs) {
    std::int64_t from = std::max(clock().milliseconds(), speaker_.busyUntil());
    speaker_.start(from, durationMs);
    frontend_.tone(hertz, durationMs);
}

void Machine::bell() {
    sleepUntil(speaker_.busyUntil());
    frontend_.bell();
}

int Machine::exec(std::string_view program, std::string_view tail) {
    const dos::Program* standIn = nullptr;
    try {
        dos::ParsedPath path = dos_->parse(program);
        if (dos_->driveExists(path.drive) &&
            dos_->driveKind(path.drive) == dos::DriveMapping::Kind::System &&
            path.components.size() == 1 && dos_->stat(program)) {
            standIn = dos::findProgram(programs_, path.components.front());
        }
    } catch (const Failure&) {
        standIn = nullptr;
    }
    if (!standIn) {
        if (host::classifyHostFile(*dos_, program) == host::HostFileKind::DosProgram)
            return execDosProgram(program, tail);
        return execHostProgram(program, tail);
    }
    ProgramRun run(*this);
    std::uint64_t shownBefore = presents_;
    int code = 0;
    try {
        code = standIn->main(*this, tail);
    } catch (const Interrupted&) {
        if (programDepth_ > 1) throw;
    }
    showWhatItLeft(shownBefore);
    return code;
}

void Machine::showWhatItLeft(std::uint64_t shownBefore) {
    // A program whose output was shown as it ran has its last screen shown now, not once the
    // next pace comes round; one too quick to have been shown (a listing the shell reads
    // back) is not flashed on the screen.
    if (presents_ != shownBefore) presentIfChanged(frontend_.clock().milliseconds());
}

int Machine::execDosProgram(std::string_view program, std::string_view tail) {
    ProgramRun run(*this);
    std::uint64_t shownBefore = presents_;
    // The screen it starts on; a mode it sets is its own, and this screen comes back after.
    pc::ScreenSnapshot started(video_);
    int code = 0;
    {
        dos::DosRunner runner(*this);
        code = runner.run(program, tail);
    }
    if (video_.mode() != started.mode()) started.restore(video_);
    showWhatItLeft(shownBefore);
    return code;
}

int Machine::execHostProgram(std::string_view program, std::string_view tail) {
    if (host::classifyHostFile(*dos_, program) != host::HostFileKind::Program)
        throw Failure(FailureCode::IllegalFunctionCall);
    host::HostCommand command{dos_->hostPath(program), host::hostArguments(tail), {}};
    // The current directory of the current drive, where the user is; the program's own
    // directory when that is the system drive, which has no host directory.
    int drive = dos_->currentDrive();
    if (dos_->driveKind(drive) != dos::DriveMapping::Kind::System) {
        std::string current(1, static_cast<char>('A' + drive));
        command.directory = dos_->hostPath(current + ":" + dos_->currentDirectory(drive));
    }
    if (command.directory.empty()) command.directory = command.program.parent_path();
    ProgramRun run(*this);
    std::uint64_t shownBefore = presents_;
    int code = 0;
    try {
        code = host::runHostProgram(*this, command);
    } catch (const std::system_error&) {
        throw Failure(FailureCode::IllegalFunctionCall);  // the host could not start it
    }
    showWhatItLeft(shownBefore);
    return code;
}

}  // namespace quorvex
