#include "machine/machine.h"

#include <algorithm>

#include "machine/failure.h"
#include "machine/programs/registry.h"

namespace quorvex {

namespace {
// While output streams, the front end is shown at most this often.
constexpr std::int64_t PresentIntervalMs = 30;
// How long an idle poll waits on the front end before it answers "nothing"; any input ends
// the wait at once, so this only sets how often an idle shell wakes.
constexpr int IdlePollMs = 20;

std::vector<std::string> systemFileNames() {
    std::vector<std::string> names;
    for (const Program& program : standInPrograms()) names.push_back(program.fileName);
    return names;
}
}  // namespace

Machine::Machine(Frontend& frontend, const dos::DriveConfig& drives)
    : frontend_(frontend),
      teletype_(video_),
      mouse_(video_),
      dos_(std::make_unique<dos::Dos>(drives, systemFileNames())) {
    environment_.set("COMSPEC", "Z:\\COMMAND.COM");
    environment_.set("PATH", "Z:\\");
    teletype_.onBell([this] { bell(); });
    video_.onModeSet([this] { mouse_.centre(); });
}

void Machine::pump(int waitMs) {
    std::int64_t now = frontend_.clock().milliseconds();
    pc::PointerView pointer = mouse_.view();
    // A hidden pointer's moves show nothing.
    bool pointerChanged =
        (pointer.shown || presentedPointer_.shown) && pointer != presentedPointer_;
    if ((video_.generation() != presentedGeneration_ || pointerChanged) &&
        (waitMs > 0 || now - lastPresent_ >= PresentIntervalMs)) {
        frontend_.present(video_, pointer);
        presentedGeneration_ = video_.generation();
        presentedPointer_ = pointer;
        lastPresent_ = now;
    }
    for (auto event = frontend_.waitEvent(waitMs); event; event = frontend_.waitEvent(0)) {
        if (event->cell) mouse_.moveToCell(event->cell->first, event->cell->second);
        if (event->pixel) mouse_.moveToPixel(event->pixel->first, event->pixel->second);
        switch (event->kind) {
            case InputEvent::Kind::Key:
                if (!mouse_.takeKey(event->key)) keyboard_.push(event->key);
                break;
            case InputEvent::Kind::Press:
                mouse_.press(event->button);
                break;
            case InputEvent::Kind::Release:
                mouse_.release(event->button);
                break;
            case InputEvent::Kind::Move:
                break;
            case InputEvent::Kind::Close:
                throw FrontendClosed{};
        }
    }
}

void Machine::sleepUntil(std::int64_t milliseconds) {
    for (std::int64_t now = clock().milliseconds(); now < milliseconds;
         now = clock().milliseconds()) {
        pump(static_cast<int>(std::min<std::int64_t>(milliseconds - now, 50)));
    }
}

std::string Machine::waitKey() {
    for (;;) {
        if (auto key = keyboard_.pop()) return *key;
        pump(50);
    }
}

std::string Machine::pollKey() {
    pump(keyboard_.empty() ? IdlePollMs : 0);
    return keyboard_.pop().value_or("");
}

pc::MouseStatus Machine::queryMouse() {
    pump(keyboard_.empty() ? IdlePollMs : 0);
    return mouse_.query();
}

void Machine::playTone(int hertz, double ticks) {
    sleepUntil(speaker_.busyUntil());
    std::int64_t duration = pc::ticksToMilliseconds(ticks);
    speaker_.start(clock().milliseconds(), duration);
    frontend_.tone(hertz, static_cast<int>(duration));
}

void Machine::bell() {
    sleepUntil(speaker_.busyUntil());
    frontend_.bell();
}

void Machine::exec(std::string_view program, std::string_view tail) {
    const Program* standIn = nullptr;
    try {
        dos::ParsedPath path = dos_->parse(program);
        if (dos_->driveExists(path.drive) &&
            dos_->driveKind(path.drive) == dos::DriveMapping::Kind::System &&
            path.components.size() == 1 && dos_->stat(program)) {
            standIn = findStandInProgram(path.components.front());
        }
    } catch (const Failure&) {
        standIn = nullptr;
    }
    if (!standIn) throw Failure(FailureCode::IllegalFunctionCall);
    standIn->main(*this, tail);
}

}  // namespace quorvex
